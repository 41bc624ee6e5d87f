/*
 * Runs one batch of image downloads at a time as a chain of coroutines. downloadFiles owns the
 * start and end of a run, runDownloads walks the list and gives each image a name, and fetch
 * streams one reply into a temporary file and has it placed in the folder. Outcomes travel back up
 * as Transfer values, while state for the interface changes through setters that signal only real
 * changes. Cancelling is shared state: cancelDownload sets m_runCancelled and aborts m_reply, and
 * the coroutines read the flag when they resume.
 */
#include "services/transfers/FileDownloadService.h"

#include "core/Async.h"
#include "core/Logging.h"
#include "core/UserNotifier.h"
#include "services/transfers/FileNames.h"
#include "services/transfers/FolderWrite.h"
#include "services/transfers/TransferFailure.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <stdexcept>

namespace pivra {
namespace {

// fetch resumes because the reply finished, and Qt forbids deleting a reply straight from a slot
// on that signal, so deletion waits for the event loop. Disconnecting first matters because
// fetch's handlers refer to its local variables, which are gone by then.
struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const
    {
        reply->disconnect();
        reply->deleteLater();
    }
};

// Gives 0 when there is no HTTP status, as when the connection failed before any headers came;
// fetch relies on that value.
int statusOf(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isSuccessStatus(int status)
{
    return status >= 200 && status <= 299;
}

// Uses the largest unit that divides the limit exactly, so the text never rounds: 1073741824 gives
// "1 GiB", 1610612736 gives "1536 MiB".
QString largerThan(qint64 bytes)
{
    if (bytes % (qint64(1) << 30) == 0)
        return QStringLiteral("larger than %1 GiB").arg(bytes >> 30);
    if (bytes % (qint64(1) << 20) == 0)
        return QStringLiteral("larger than %1 MiB").arg(bytes >> 20);
    return QStringLiteral("larger than %1 bytes").arg(bytes);
}

} // namespace

FileDownloadService::FileDownloadService(UserNotifier *notifier, FolderOpener openFolder,
                                         QObject *parent)
    : QObject(parent)
    , m_notifier(notifier)
    , m_openFolder(std::move(openFolder))
{
    // Zero, a negative number or text that is not a number (read as 0) keeps the default limit. A
    // value of 1024 becomes 1024 << 20 = 1073741824 bytes.
    const qint64 mib = QSettings().value(QStringLiteral("downloads/maxFileMiB"), 1024).toLongLong();
    if (mib > 0)
        m_maxFileBytes = mib << 20;
}

// Entries without an address are dropped, so positions in the result can differ from those in the
// selection. A missing name becomes an empty string, and runDownloads later derives a name from
// the address and position.
QList<DownloadingImage>
FileDownloadService::downloadListFor(const QList<SelectedGalleryImage> &selections)
{
    QList<DownloadingImage> images;
    for (const SelectedGalleryImage &entry : selections) {
        const auto &raw = entry.imageDetails.rawImage;
        if (!raw || !raw->url || raw->url->isEmpty())
            continue;
        images << DownloadingImage{entry.imageDetails.fileName.value_or(QString()), *raw->url};
    }
    return images;
}

FileDownloadService::~FileDownloadService() = default;

void FileDownloadService::onClose()
{
    cancelDownload();
    setPanelShown(false);
}

QCoro::Task<bool> FileDownloadService::downloadFiles(QList<DownloadingImage> images, QString folder)
{
    if (m_isDownloading || images.isEmpty())
        co_return false;
    // Set before the first suspension, so a second call made while this run waits is turned away
    // above.
    setDownloading(true);
    m_runCancelled = false;

    bool result = false;
    std::exception_ptr failure;
    try {
        result = co_await runDownloads(images, folder);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString text = transferFailureText(failure);
        qCWarning(lcTransfer).noquote() << "download run failed:" << text;
        m_notifier->showNotice(QStringLiteral("Error"),
                               QStringLiteral("Download process failed: ") + text,
                               UserNotifier::Kind::Failure);
        result = false;
    }

    // Every accepted run gets here, cancelled and failed ones included, because exceptions were
    // caught above. The last progress value is left in place.
    setDownloading(false);
    setPanelShown(false);
    if (m_openFolder)
        m_openFolder(folder);
    // A cancel during the finish pause comes after runDownloads last looked at the flag, so it is
    // checked once more here.
    co_return result && !m_runCancelled;
}

QCoro::Task<bool> FileDownloadService::runDownloads(QList<DownloadingImage> images, QString folder)
{
    // The exception is caught in downloadFiles and becomes its notice; the panel has not been
    // shown yet at this point.
    if (!QDir().mkpath(folder))
        throw std::runtime_error(QStringLiteral("cannot create %1").arg(folder).toStdString());
    setPanelShown(true);

    const int total = int(images.size());
    int arrived = 0;
    int alreadyThere = 0;
    QList<QPair<QString, QString>> failed; // name, short reason
    QSet<QString> usedNames; // lower case: two names differing in case are one file on Windows
    for (int i = 0; i < total; ++i) {
        if (m_runCancelled)
            break;
        const DownloadingImage &image = images.at(i);
        // Only clashes within this run are settled here: after "A.jpg", the name "a.jpg" counts as
        // used. Clashes with files already in the folder are left to FolderWrite::place.
        const QString name = FileNames::freeFileName(
            FileNames::downloadFileName(image.fileName, image.url, i),
            [&usedNames](const QString &n) { return usedNames.contains(n.toLower()); });
        usedNames.insert(name.toLower());
        setProgress(DownloadProgress(i, total, 0, name));

        const Transfer transfer = co_await fetch(image.url, folder, i, total, name);
        // A break inside the switch leaves only the switch, so Cancelled goes on to the break
        // below it, which ends the loop. The other outcomes continue with the next image, so one
        // failure does not stop the run.
        switch (transfer.kind) {
        case Transfer::Kind::Cancelled:
            break;
        case Transfer::Kind::Saved:
            ++arrived;
            continue;
        case Transfer::Kind::AlreadyThere:
            ++alreadyThere;
            continue;
        case Transfer::Kind::Failed:
            qCWarning(lcTransfer).noquote() << "download of" << name << "failed:" << transfer.error;
            m_notifier->showNotice(
                QStringLiteral("Download Error"),
                QStringLiteral("Failed to download %1: %2").arg(name, transfer.error),
                UserNotifier::Kind::Failure);
            failed.append({name, transfer.reason});
            continue;
        }
        break; // cancelled
    }
    if (m_runCancelled)
        co_return false;
    if (!failed.isEmpty()) {
        // A run that lost files never reads "Complete": it says which ones, until closed.
        m_notifier->showLastingNotice(QStringLiteral("Download Incomplete"),
                                      summary(total, arrived, alreadyThere, failed),
                                      UserNotifier::Kind::Failure);
        co_return false;
    }
    setProgress(DownloadProgress(total, total, 1, QStringLiteral("Complete")));
    // Keeps "Complete" on screen for a moment, since downloadFiles hides the panel as soon as this
    // coroutine returns.
    co_await delay(m_finishPause);
    // The counts tell a run that found its files already there from one that fetched them.
    m_notifier->showSnackbar(summary(total, arrived, alreadyThere, failed));
    co_return true;
}

QString FileDownloadService::summary(int total, int arrived, int alreadyThere,
                                     const QList<QPair<QString, QString>> &failed)
{
    QString text = QStringLiteral("Downloaded %1 of %2 images.").arg(arrived).arg(total);
    if (alreadyThere > 0)
        text += QStringLiteral(" %1 already there.").arg(alreadyThere);
    if (!failed.isEmpty()) {
        // Enough names to act on; the notice must still fit the window.
        constexpr int shown = 10;
        QStringList names;
        // With 12 failures, ten are named and " and 2 more" follows. The two-argument arg() fills
        // both places in one pass, so a "%1" inside a file name stays as it is.
        for (const auto &[name, reason] : failed.mid(0, shown))
            names << (reason.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, reason));
        text += QStringLiteral(" Not downloaded: ") + names.join(QStringLiteral(", "));
        if (failed.size() > shown)
            text += QStringLiteral(" and %1 more").arg(failed.size() - shown);
    }
    return text;
}

// The parameters are taken by value because the coroutine outlives the call expression and needs
// them after each suspension.
QCoro::Task<FileDownloadService::Transfer>
FileDownloadService::fetch(QString url, QString folder, int index, int total, QString name)
{
    const QUrl address(url);
    // Checked before a temporary file is opened. Qt's network manager also understands schemes
    // such as file:, which are not wanted here.
    if (!address.isValid() || (address.scheme() != u"http" && address.scheme() != u"https"))
        co_return Transfer{Transfer::Kind::Failed, QStringLiteral("not a web address"),
                           QStringLiteral("not a web address"), name};

    // Written beside the target under a hidden temporary name, moved to its name on success.
    FolderWrite::PartFile part(folder);
    if (!part.isOpen())
        co_return Transfer{Transfer::Kind::Failed, part.errorString(), part.errorString(), name};

    QNetworkRequest request(address);
    // The timeout restarts whenever data moves, so a slow but steady download is not cut off.
    request.setTransferTimeout(int(m_stallTimeout.count()));
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(m_network.get(request));
    m_reply = reply.get();

    QString writeError;
    bool tooLarge = false;
    qint64 received = 0;
    QNetworkReply *raw = reply.get();
    QFile &file = part.file();
    const qint64 limit = m_maxFileBytes;
    // Tests both the stated length and the bytes counted so far, so a reply with no length or too
    // small a one is still stopped. A file of exactly the limit passes.
    const auto overLimit = [raw, limit, &received] {
        bool stated = false;
        const qint64 length = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong(&stated);
        return received > limit || (stated && length > limit);
    };
    // Stops an oversized file as soon as its headers arrive. The flag is set before abort(),
    // because abort() emits finished and the code after the wait reads the flag to learn the
    // cause.
    connect(raw, &QNetworkReply::metaDataChanged, this, [&, raw] {
        if (isSuccessStatus(statusOf(raw)) && overLimit()) {
            tooLarge = true;
            raw->abort();
        }
    });
    connect(raw, &QNetworkReply::readyRead, this, [&, raw, index, total, name] {
        const QByteArray chunk = raw->readAll();
        // The body of an error reply is never taken for the image.
        if (!isSuccessStatus(statusOf(raw)) || !writeError.isEmpty() || tooLarge)
            return;
        // Counted and checked before writing, so the temporary file never grows past the limit.
        received += chunk.size();
        if (overLimit()) {
            tooLarge = true;
            raw->abort();
            return;
        }
        if (file.write(chunk) != chunk.size()) {
            writeError = file.errorString();
            raw->abort();
            return;
        }
        // Only a length the reply stated, and not zero, gives a fraction; otherwise the bar
        // waits for the next file.
        bool stated = false;
        const qint64 length = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong(&stated);
        // 3 MiB of a stated 12 MiB gives 0.25; the cap holds the bar at 1.0 if more arrives than
        // was stated.
        if (stated && length > 0)
            setProgress(
                DownloadProgress(index, total, qMin(1.0, double(received) / double(length)), name));
    });

    co_await qCoro(raw).waitForFinished();
    m_reply = nullptr;

    const auto failure = [&name](QString error, QString reason) {
        return Transfer{Transfer::Kind::Failed, std::move(error), std::move(reason), name};
    };
    const int status = statusOf(raw);
    // An abort also leaves an error on the reply, so the causes recorded here are tested first:
    // cancel, size, then write error. Only after them do the server's status and the reply's own
    // error count.
    if (m_runCancelled)
        co_return Transfer{Transfer::Kind::Cancelled, {}, {}, name};
    if (tooLarge) {
        const QString text = largerThan(m_maxFileBytes);
        co_return failure(QStringLiteral("the file is ") + text, text);
    }
    if (!writeError.isEmpty())
        co_return failure(writeError, writeError);
    if (status != 0 && !isSuccessStatus(status)) {
        const QString reason =
            raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        co_return failure(
            QStringLiteral("the server answered %1 %2").arg(status).arg(reason).trimmed(),
            QString::number(status));
    }
    // A 2xx status with an error means the transfer broke off partway, so the status alone is not
    // enough.
    if (raw->error() != QNetworkReply::NoError || status == 0) {
        // Qt reports an expired transfer timeout as a cancelled operation. Cancels by the user and
        // the aborts above have already returned, so here that code means a stall.
        const bool timedOut = raw->error() == QNetworkReply::TimeoutError ||
                              raw->error() == QNetworkReply::OperationCanceledError;
        co_return failure(raw->errorString(),
                          timedOut ? QStringLiteral("timed out") : raw->errorString());
    }
    // Bytes still buffered when the reply finished go through the same limit and write checks
    // before the file is completed.
    const QByteArray rest = raw->readAll();
    received += rest.size();
    if (received > m_maxFileBytes) {
        const QString text = largerThan(m_maxFileBytes);
        co_return failure(QStringLiteral("the file is ") + text, text);
    }
    if (!rest.isEmpty() && file.write(rest) != rest.size())
        co_return failure(file.errorString(), file.errorString());
    if (!part.finish())
        co_return failure(part.errorString(), part.errorString());
    // Comparing with a file already there reads both: off the interface thread.
    FolderWrite::PartFile *finished = &part;
    // The worker uses part through a pointer, which stays valid because this coroutine's frame is
    // kept while it waits. A cancel now has no reply to abort: the placement runs to its end and
    // the loop in runDownloads stops afterwards.
    const FolderWrite::Placement placed = co_await QtConcurrent::run(
        [finished, folder, name] { return FolderWrite::place(*finished, folder, name); });
    switch (placed.kind) {
    case FolderWrite::Placement::Kind::Placed:
        co_return Transfer{Transfer::Kind::Saved, {}, {}, placed.name};
    case FolderWrite::Placement::Kind::AlreadyThere:
        co_return Transfer{Transfer::Kind::AlreadyThere, {}, {}, placed.name};
    case FolderWrite::Placement::Kind::Failed:
        break;
    }
    co_return failure(placed.error, placed.error);
}

void FileDownloadService::cancelDownload()
{
    if (!m_isDownloading || m_runCancelled)
        return;
    // Set before the abort, so that fetch finds it when the aborted reply finishes. Between
    // transfers the flag alone ends the run.
    m_runCancelled = true;
    if (m_reply)
        m_reply->abort();
}

void FileDownloadService::setDownloading(bool value)
{
    if (m_isDownloading == value)
        return;
    m_isDownloading = value;
    Q_EMIT isDownloadingChanged(value);
}

void FileDownloadService::setProgress(std::optional<DownloadProgress> progress)
{
    if (m_downloadProgress == progress)
        return;
    // Stored before the signal, so a slot that reads the property back sees the new value; the
    // other two setters keep the same order.
    m_downloadProgress = std::move(progress);
    Q_EMIT downloadProgressChanged();
}

void FileDownloadService::setPanelShown(bool shown)
{
    if (m_progressPanelShown == shown)
        return;
    m_progressPanelShown = shown;
    Q_EMIT progressPanelShownChanged(shown);
}

} // namespace pivra
