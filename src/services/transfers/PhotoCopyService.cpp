#include "services/transfers/PhotoCopyService.h"

#include "core/Async.h"
#include "core/Logging.h"
#include "core/UserNotifier.h"
#include "services/transfers/FileLocator.h"
#include "services/transfers/FileNames.h"
#include "services/transfers/TransferFailure.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <stdexcept>

namespace pivra {
namespace {

struct FileCopy
{
    enum class Kind
    {
        Copied,
        AlreadyThere,
        Failed
    };
    Kind kind = Kind::Failed;
    QString target;
};

// Copies one file into the folder under its own name, or under a free " (n)" name when another
// file already has it. Runs on a worker thread.
FileCopy copyInto(const QString &source, const QString &folder)
{
    const QDir dir(folder);
    const QFileInfo sourceInfo(source);
    const QString name = sourceInfo.fileName();
    const QFileInfo sameName(dir.filePath(name));
    if (sameName.exists() && sameName.canonicalFilePath() == sourceInfo.canonicalFilePath())
        return {FileCopy::Kind::AlreadyThere, sameName.filePath()};

    const QString target = dir.filePath(
        FileNames::freeFileName(name, [&dir](const QString &n) { return dir.exists(n); }));
    // QFile::copy never replaces an existing file and writes through a temporary file, so a
    // failed copy leaves nothing half-written behind.
    if (!QFile::copy(source, target))
        return {FileCopy::Kind::Failed, target};
    return {FileCopy::Kind::Copied, target};
}

} // namespace

PhotoCopyService::PhotoCopyService(DirectorySelector *selector, UserNotifier *notifier,
                                   FolderOpener openFolder, QObject *parent)
    : QObject(parent)
    , m_selector(selector)
    , m_notifier(notifier)
    , m_openFolder(std::move(openFolder))
{}

PhotoCopyService::~PhotoCopyService() = default;

void PhotoCopyService::onClose()
{
    setPanelShown(false);
}

QCoro::Task<bool> PhotoCopyService::findAndCopySelectedImages(QStringList fileNames,
                                                              FindOptions options)
{
    if (m_isCopying)
        co_return false;

    const std::optional<QString> source = co_await m_selector->startWithPrompt(
        QStringLiteral("Select the folder where you want to search for the selected images."),
        QStringLiteral("Select Source Images"));
    // A second run may have started while this one's prompt was open.
    if (!source || m_isCopying)
        co_return false;

    m_notifier->showSnackbar(QStringLiteral("Searching for images in %1...").arg(*source));
    setCopying(true);
    setCancelled(false);
    setPanelShown(true);
    setProgress(
        CopyProgress(0, int(fileNames.size()), 0, QStringLiteral("Searching for files...")));
    clearSearchReport();

    bool result = false;
    std::optional<QString> destination;
    std::exception_ptr failure;
    try {
        const FileSearchResult search =
            co_await QtConcurrent::run(&FileLocator::findFiles, fileNames, *source, options);
        if (search.success())
            setSearchReport(search.notFound(), search.ambiguous());
        if (m_isCancelled) {
            // Cancelled while searching: nothing more to ask or copy.
        } else if (!search.success() || search.files().isEmpty()) {
            if (!search.success())
                qCInfo(lcTransfer).noquote() << "search failed:" << search.message();
            m_notifier->showNotice(
                QStringLiteral("Search Error"),
                QStringLiteral("No matching files found in the selected directory"),
                UserNotifier::Kind::Failure);
        } else {
            const QStringList files = search.files();
            m_notifier->showSnackbar(
                QStringLiteral("Found %1 images in %2").arg(files.size()).arg(*source));
            destination = co_await m_selector->startWithPrompt(
                QStringLiteral("Select the folder where you want to copy the selected images to."),
                QStringLiteral("Select folder to copy selected images"));
            if (destination) {
                m_notifier->showSnackbar(
                    QStringLiteral("Copying images to %1...").arg(*destination));
                if (!QDir().mkpath(*destination))
                    throw std::runtime_error(
                        QStringLiteral("cannot create %1").arg(*destination).toStdString());
                const CopyOutcome outcome = co_await copyFiles(files, *destination);
                if (!m_isCancelled) {
                    setProgress(CopyProgress(outcome.copied, int(files.size()), 1,
                                             QStringLiteral("Complete")));
                    co_await delay(m_finishPause);
                    m_notifier->showNotice(QStringLiteral("Copy Complete"),
                                           completeMessage(outcome), UserNotifier::Kind::Success);
                }
                result = outcome.failed.isEmpty() && !m_isCancelled;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Reported here, outside the handler: a coroutine may not suspend inside one, and the
        // run's state must end whatever went wrong.
        const QString text = transferFailureText(failure);
        qCWarning(lcTransfer).noquote() << "copy run failed:" << text;
        m_notifier->showNotice(QStringLiteral("Error"),
                               QStringLiteral("Copy process failed: ") + text,
                               UserNotifier::Kind::Failure);
        result = false;
    }

    setCopying(false);
    setPanelShown(false);
    if (destination && m_openFolder)
        m_openFolder(*destination);
    co_return result;
}

QCoro::Task<PhotoCopyService::CopyOutcome> PhotoCopyService::copyFiles(QStringList files,
                                                                       QString destination)
{
    CopyOutcome outcome;
    const int total = int(files.size());
    for (int i = 0; i < total; ++i) {
        if (m_isCancelled)
            break;
        const QString &source = files.at(i);
        setProgress(
            CopyProgress(outcome.copied, total, double(i) / total, QFileInfo(source).fileName()));
        const FileCopy copy = co_await QtConcurrent::run(&copyInto, source, destination);
        switch (copy.kind) {
        case FileCopy::Kind::Copied:
            ++outcome.copied;
            Q_EMIT fileCopied(copy.target);
            break;
        case FileCopy::Kind::AlreadyThere:
            ++outcome.skipped;
            break;
        case FileCopy::Kind::Failed:
            qCWarning(lcTransfer).noquote() << "cannot copy" << source << "to" << copy.target;
            outcome.failed << source;
            break;
        }
    }
    co_return outcome;
}

QString PhotoCopyService::completeMessage(const CopyOutcome &outcome)
{
    QString message = QStringLiteral("Copied %1 files").arg(outcome.copied);
    if (!outcome.failed.isEmpty())
        message += QStringLiteral(" (%1 failed)").arg(outcome.failed.size());
    if (outcome.skipped > 0)
        message += QStringLiteral(" (%1 already in the destination)").arg(outcome.skipped);
    return message;
}

void PhotoCopyService::cancelCopy()
{
    if (!m_isCopying)
        return;
    setCancelled(true);
    m_notifier->showNotice(QStringLiteral("Cancelled"), QStringLiteral("Copy operation cancelled"),
                           UserNotifier::Kind::Warning);
}

void PhotoCopyService::setSearchReport(QStringList notFound, QList<AmbiguousMatch> ambiguous)
{
    m_hasReport = true;
    m_notFound = std::move(notFound);
    m_ambiguous = std::move(ambiguous);
    Q_EMIT searchReportChanged();
}

void PhotoCopyService::clearSearchReport()
{
    if (!m_hasReport)
        return;
    m_hasReport = false;
    m_notFound.clear();
    m_ambiguous.clear();
    Q_EMIT searchReportChanged();
}

void PhotoCopyService::setCopying(bool value)
{
    if (m_isCopying == value)
        return;
    m_isCopying = value;
    Q_EMIT isCopyingChanged(value);
}

void PhotoCopyService::setCancelled(bool value)
{
    if (m_isCancelled == value)
        return;
    m_isCancelled = value;
    Q_EMIT isCancelledChanged(value);
}

void PhotoCopyService::setProgress(std::optional<CopyProgress> progress)
{
    if (m_copyProgress == progress)
        return;
    m_copyProgress = std::move(progress);
    Q_EMIT copyProgressChanged();
}

void PhotoCopyService::setPanelShown(bool shown)
{
    if (m_progressPanelShown == shown)
        return;
    m_progressPanelShown = shown;
    Q_EMIT progressPanelShownChanged(shown);
}

} // namespace pivra
