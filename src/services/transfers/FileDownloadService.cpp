#include "services/transfers/FileDownloadService.h"

#include "core/Async.h"
#include "core/Logging.h"
#include "core/UserNotifier.h"
#include "services/transfers/FileNames.h"
#include "services/transfers/TransferFailure.h"

#include <QCoro/QCoroNetworkReply>
#include <QDir>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

#include <memory>
#include <stdexcept>

namespace pivra {
namespace {

struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const
    {
        reply->disconnect();
        reply->deleteLater();
    }
};

int statusOf(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isSuccessStatus(int status)
{
    return status >= 200 && status <= 299;
}

} // namespace

FileDownloadService::FileDownloadService(UserNotifier *notifier, FolderOpener openFolder,
                                         QObject *parent)
    : QObject(parent)
    , m_notifier(notifier)
    , m_openFolder(std::move(openFolder))
{}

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

    setDownloading(false);
    setPanelShown(false);
    if (m_openFolder)
        m_openFolder(folder);
    co_return result && !m_runCancelled;
}

QCoro::Task<bool> FileDownloadService::runDownloads(QList<DownloadingImage> images, QString folder)
{
    if (!QDir().mkpath(folder))
        throw std::runtime_error(QStringLiteral("cannot create %1").arg(folder).toStdString());
    setPanelShown(true);

    bool result = true;
    const QDir dir(folder);
    const int total = int(images.size());
    QSet<QString> usedNames; // lower case: two names differing in case are one file on Windows
    for (int i = 0; i < total; ++i) {
        if (m_runCancelled)
            break;
        const DownloadingImage &image = images.at(i);
        const QString name = FileNames::freeFileName(
            FileNames::downloadFileName(image.fileName, image.url, i),
            [&usedNames](const QString &n) { return usedNames.contains(n.toLower()); });
        usedNames.insert(name.toLower());
        setProgress(DownloadProgress(i, total, 0, name));

        const Transfer transfer = co_await fetch(image.url, dir.filePath(name), i, total, name);
        if (transfer.kind == Transfer::Kind::Cancelled) {
            result = false;
            break;
        }
        if (transfer.kind == Transfer::Kind::Failed) {
            qCWarning(lcTransfer).noquote() << "download of" << name << "failed:" << transfer.error;
            m_notifier->showNotice(
                QStringLiteral("Download Error"),
                QStringLiteral("Failed to download %1: %2").arg(name, transfer.error),
                UserNotifier::Kind::Failure);
            result = false;
        }
    }
    if (!m_runCancelled) {
        setProgress(DownloadProgress(total, total, 1, QStringLiteral("Complete")));
        co_await delay(m_finishPause);
    }
    co_return result;
}

QCoro::Task<FileDownloadService::Transfer>
FileDownloadService::fetch(QString url, QString target, int index, int total, QString name)
{
    const QUrl address(url);
    if (!address.isValid() || (address.scheme() != u"http" && address.scheme() != u"https"))
        co_return Transfer{Transfer::Kind::Failed, QStringLiteral("not a web address")};

    // Written beside the target under a temporary name; renamed over it only on success.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        co_return Transfer{Transfer::Kind::Failed, file.errorString()};

    QNetworkRequest request(address);
    request.setTransferTimeout(int(m_stallTimeout.count()));
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(m_network.get(request));
    m_reply = reply.get();

    QString writeError;
    qint64 received = 0;
    QNetworkReply *raw = reply.get();
    connect(raw, &QNetworkReply::readyRead, this, [&, raw, index, total, name] {
        const QByteArray chunk = raw->readAll();
        // The body of an error reply is never taken for the image.
        if (!isSuccessStatus(statusOf(raw)) || !writeError.isEmpty())
            return;
        if (file.write(chunk) != chunk.size()) {
            writeError = file.errorString();
            raw->abort();
            return;
        }
        received += chunk.size();
        // Only a length the reply stated, and not zero, gives a fraction; otherwise the bar
        // waits for the next file.
        bool stated = false;
        const qint64 length = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong(&stated);
        if (stated && length > 0)
            setProgress(
                DownloadProgress(index, total, qMin(1.0, double(received) / double(length)), name));
    });

    co_await qCoro(raw).waitForFinished();
    m_reply = nullptr;

    const int status = statusOf(raw);
    if (m_runCancelled) {
        file.cancelWriting();
        co_return Transfer{Transfer::Kind::Cancelled, {}};
    }
    if (!writeError.isEmpty()) {
        file.cancelWriting();
        co_return Transfer{Transfer::Kind::Failed, writeError};
    }
    if (status != 0 && !isSuccessStatus(status)) {
        file.cancelWriting();
        const QString reason =
            raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        co_return Transfer{
            Transfer::Kind::Failed,
            QStringLiteral("the server answered %1 %2").arg(status).arg(reason).trimmed()};
    }
    if (raw->error() != QNetworkReply::NoError || status == 0) {
        file.cancelWriting();
        co_return Transfer{Transfer::Kind::Failed, raw->errorString()};
    }
    const QByteArray rest = raw->readAll();
    if (!rest.isEmpty() && file.write(rest) != rest.size()) {
        file.cancelWriting();
        co_return Transfer{Transfer::Kind::Failed, file.errorString()};
    }
    if (!file.commit())
        co_return Transfer{Transfer::Kind::Failed, file.errorString()};
    co_return Transfer{Transfer::Kind::Saved, {}};
}

void FileDownloadService::cancelDownload()
{
    if (!m_isDownloading || m_runCancelled)
        return;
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
