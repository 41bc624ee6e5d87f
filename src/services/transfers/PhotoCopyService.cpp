/*
 * Runs a find-and-copy job as one coroutine: it prompts for a source folder, searches it, prompts
 * for a destination, copies what was found and shows the outcome. The search and the copying of
 * each file run through QtConcurrent, while the coroutine itself updates the flags, the progress
 * and the signals. Cancelling is cooperative: cancelCopy() sets m_isCancelled, which the search
 * loop polls and the copy loop checks between files. m_isCopying admits one run at a time, and the
 * end of the run resets it after an exception too.
 */
#include "services/transfers/PhotoCopyService.h"

#include "core/Async.h"
#include "core/Logging.h"
#include "core/UserNotifier.h"
#include "services/transfers/FileLocator.h"
#include "services/transfers/FolderWrite.h"
#include "services/transfers/TransferFailure.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <exception>
#include <memory>
#include <stdexcept>

namespace pivra {
namespace {

// What copyInto() reports for one source file. `target` is the path of the new file, of the
// existing file with the same bytes, or of the name that was attempted; `error` is filled only for
// Failed.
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
    QString error;
};

// Copies one file into the folder under its own name, or under a free " (n)" name when another
// file already has it; nothing is copied when a file there already holds the same bytes. Only
// a regular file is read, and the copy is written so that it can never replace a file or
// follow a link. Runs on a worker thread.
FileCopy copyInto(const QString &source, const QString &folder)
{
    const QDir dir(folder);
    const QString name = QFileInfo(source).fileName();
    // Finding an identical file first saves writing a temporary copy. place() compares again after
    // the copy, which covers files that appeared in the meantime.
    const QString identical = FolderWrite::identicalIn(folder, name, source);
    if (!identical.isEmpty())
        return {FileCopy::Kind::AlreadyThere, dir.filePath(identical), {}};

    QFile input;
    QString why;
    if (!FolderWrite::openRegularForReading(input, source, &why))
        return {FileCopy::Kind::Failed, dir.filePath(name), why};
    // The part is a local object, so each early return below also removes the half-written file.
    FolderWrite::PartFile part(folder);
    if (!part.isOpen())
        return {FileCopy::Kind::Failed, dir.filePath(name), part.errorString()};
    constexpr qint64 chunk = 1 << 20;
    while (!input.atEnd()) {
        const QByteArray bytes = input.read(chunk);
        // An empty read alone may just mean the end of the file; only together with an error state
        // is it a failure.
        if (bytes.isEmpty() && input.error() != QFileDevice::NoError)
            return {FileCopy::Kind::Failed, dir.filePath(name), input.errorString()};
        if (part.file().write(bytes) != bytes.size())
            return {FileCopy::Kind::Failed, dir.filePath(name), part.file().errorString()};
    }
    if (!part.finish())
        return {FileCopy::Kind::Failed, dir.filePath(name), part.errorString()};
    const FolderWrite::Placement placed = FolderWrite::place(part, folder, name);
    switch (placed.kind) {
    case FolderWrite::Placement::Kind::Placed:
        return {FileCopy::Kind::Copied, dir.filePath(placed.name), {}};
    case FolderWrite::Placement::Kind::AlreadyThere:
        return {FileCopy::Kind::AlreadyThere, dir.filePath(placed.name), {}};
    case FolderWrite::Placement::Kind::Failed:
        break;
    }
    return {FileCopy::Kind::Failed, dir.filePath(placed.name), placed.error};
}

} // namespace

// The selector and the notifier are used without a null check, so both must stay valid for as long
// as a run can last. `openFolder` may be empty; the run then ends without opening the destination.
PhotoCopyService::PhotoCopyService(DirectorySelector *selector, UserNotifier *notifier,
                                   FolderOpener openFolder, QObject *parent)
    : QObject(parent)
    , m_selector(selector)
    , m_notifier(notifier)
    , m_openFolder(std::move(openFolder))
{}

PhotoCopyService::~PhotoCopyService() = default;

// Hides the panel without setting the cancel flag, so a run in progress carries on.
void PhotoCopyService::onClose()
{
    setPanelShown(false);
}

// The parameters are taken by value so that the coroutine frame keeps them across its suspensions.
// The result is true only when files were found, a destination was chosen, none of the files
// failed and the run was not cancelled; files that were already there do not spoil it.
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
    // Nothing suspends between the check above and this line. Of two runs with open prompts, the
    // first one answered therefore takes the flag and the other returns false.
    setCopying(true);
    // A flag left over from a cancelled run would end the new search before it began.
    setCancelled(false);
    setPanelShown(true);
    setProgress(
        CopyProgress(0, int(fileNames.size()), 0, QStringLiteral("Searching for files...")));
    clearSearchReport();

    bool result = false;
    std::optional<QString> destination;
    std::exception_ptr failure;
    try {
        const FileSearchResult search = co_await searchUnlessCancelled(fileNames, *source, options);
        if (search.success())
            setSearchReport(search.notFound(), search.ambiguous());
        // This test has to come before the failure branch: a cancelled search also comes back as
        // an error and would otherwise be announced as "No matching files found".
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
                // mkpath() also succeeds when the folder already exists. A failure is thrown so
                // that it ends in the same notice as every other exception of the run.
                if (!QDir().mkpath(*destination))
                    throw std::runtime_error(
                        QStringLiteral("cannot create %1").arg(*destination).toStdString());
                // A cancel given while the second prompt was open takes effect here: copyFiles()
                // finds the flag set and returns an empty outcome.
                CopyOutcome outcome = co_await copyFiles(files, *destination);
                if (!m_isCancelled) {
                    // Every file is handled: a cancel from here on changes nothing.
                    m_finishing = true;
                    // The fraction is 1 even when fewer files were copied than found, since
                    // skipped and failed ones are handled too: 10 found, 7 copied, 2 already there
                    // and 1 failed show 7 of 10 at 1.
                    setProgress(CopyProgress(outcome.copied, int(files.size()), 1,
                                             QStringLiteral("Complete")));
                    co_await delay(m_finishPause);
                    // copyFiles() sees only paths, so the number of ambiguous names has to come
                    // from the search.
                    outcome.ambiguousNames = int(search.ambiguous().size());
                    showOutcome(outcome);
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

    // Left set, this flag would make cancelCopy() ignore every cancel in the next run.
    m_finishing = false;
    setCopying(false);
    setPanelShown(false);
    // `destination` is set as soon as the second prompt is answered, so the folder is opened after
    // a cancelled or failed copy as well, where files copied before that point remain.
    if (destination && m_openFolder)
        m_openFolder(*destination);
    co_return result;
}

// Copies the files one after another, each on a worker. A failed file is logged and noted, and the
// loop goes on with the next. A cancel is seen only between files: the current one is completed,
// and the outcome returned holds the counts up to there.
QCoro::Task<PhotoCopyService::CopyOutcome> PhotoCopyService::copyFiles(QStringList files,
                                                                       QString destination)
{
    CopyOutcome outcome;
    const int total = int(files.size());
    for (int i = 0; i < total; ++i) {
        if (m_isCancelled)
            break;
        // The reference survives the co_await below because `files` is a by-value parameter held
        // in the coroutine frame and is not changed here.
        const QString &source = files.at(i);
        // The fraction follows the files handled, the count only those copied: with 4 files, the
        // first copied and the second already there, the third starts as 1 of 4 at 0.5.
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
            qCWarning(lcTransfer).noquote()
                << "cannot copy" << source << "to" << copy.target << ":" << copy.error;
            outcome.failed << source;
            break;
        }
    }
    co_return outcome;
}

QCoro::Task<FileSearchResult> PhotoCopyService::searchUnlessCancelled(QStringList fileNames,
                                                                       QString folder,
                                                                       FindOptions options)
{
    // The walk runs on a worker and checks the flag at every entry; the run itself stops
    // waiting at once, so even a walk stuck on a hung network share cannot hold the panel.
    if (m_isCancelled)
        co_return FileSearchResult::error(QStringLiteral("Search cancelled"));
    // After a cancel the worker may outlive this coroutine, so it shares ownership of the flag and
    // captures everything else by value. A flag for each search also keeps an abandoned walk
    // cancelled when the next run resets m_isCancelled.
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    QFuture<FileSearchResult> search = QtConcurrent::run(
        [fileNames, folder, options, cancelled] {
            return FileLocator::findFiles(fileNames, folder, options, cancelled.get());
        });
    // Awaiting the future itself would resume only when the walk ends; with polling, a cancel is
    // noticed at the next wake-up, about one searchPollInterval later at most.
    while (!search.isFinished()) {
        if (m_isCancelled) {
            cancelled->store(true);
            co_return FileSearchResult::error(QStringLiteral("Search cancelled"));
        }
        co_await delay(searchPollInterval);
    }
    // The future has finished, so this does not block. An exception from the walk is rethrown here
    // and reaches the handler in findAndCopySelectedImages().
    co_return search.result();
}

// Parts that are zero are left out: 7 copied, 1 failed and 2 skipped give "Copied 7 files (1
// failed) (2 already there)".
QString PhotoCopyService::completeMessage(const CopyOutcome &outcome)
{
    QString message = QStringLiteral("Copied %1 files").arg(outcome.copied);
    if (!outcome.failed.isEmpty())
        message += QStringLiteral(" (%1 failed)").arg(outcome.failed.size());
    if (outcome.skipped > 0)
        message += QStringLiteral(" (%1 already there)").arg(outcome.skipped);
    return message;
}

// The number of ambiguous names alone decides between the success notice and the lasting warning;
// failed and skipped files appear in the text of either.
void PhotoCopyService::showOutcome(const CopyOutcome &outcome)
{
    if (outcome.ambiguousNames == 0) {
        m_notifier->showNotice(QStringLiteral("Copy Complete"), completeMessage(outcome),
                               UserNotifier::Kind::Success);
        return;
    }
    // Which file was meant is the studio's call: say so until it is read.
    const int n = outcome.ambiguousNames;
    const QString names = n == 1 ? QStringLiteral("1 name") : QStringLiteral("%1 names").arg(n);
    m_notifier->showLastingNotice(
        QStringLiteral("Copy Complete: check %1").arg(names),
        completeMessage(outcome) +
            QStringLiteral(". %1 matched different files in several folders; the newest of each "
                           "was copied. See the search report for the others.")
                .arg(names),
        UserNotifier::Kind::Warning);
}

// Only raises the flag and tells the user; the run notices it at its next check and resets its own
// state. Outside a run, and once all files are handled, the call does nothing.
void PhotoCopyService::cancelCopy()
{
    if (!m_isCopying || m_finishing)
        return;
    setCancelled(true);
    m_notifier->showNotice(QStringLiteral("Cancelled"), QStringLiteral("Copy operation cancelled"),
                           UserNotifier::Kind::Warning);
}

void PhotoCopyService::setSearchReport(QStringList notFound, QList<AmbiguousMatch> ambiguous)
{
    // Tells a report with two empty lists, where every name was found without ambiguity, from
    // having no report at all.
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

// Like the setters below, this stores the value before emitting, so a slot that reads the state
// sees the new one, and it stays silent when nothing changed.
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
    // onClose() and the end of a run both hide the panel; this check keeps the second of them from
    // emitting again.
    if (m_progressPanelShown == shown)
        return;
    m_progressPanelShown = shown;
    Q_EMIT progressPanelShownChanged(shown);
}

} // namespace pivra
