/*
 * Takes a QR code from a web address to a file on disk. downloadQrCode() drives the sequence: it
 * builds a proposed name, waits for the user's choice of path, lets fetchImage() get the bytes and
 * then writes them. fetchImage() reports failure by throwing one of two error types, and
 * downloadQrCode() turns each into its own notice.
 */
#include "app/ai/QrCodeUtils.h"
#include "core/AppSettings.h"
#include "data/api/GuardedNetworkAccessManager.h"

#include "app/kit/Utils.h"
#include "core/Error.h"
#include "core/Logging.h"
#include "data/api/HttpExchange.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

namespace pivra {
namespace {

const QString kFailed = QStringLiteral("Failed to download QR code");

} // namespace

QString QrCodeUtils::createSafeFileName(const QString &text)
{
    static const QString unsafe = QStringLiteral("\\/:*?\"<>|&-");
    QString safe = text;
    // The loop changes the copy, one character for one: "Anna & Tom: 2024" becomes "Anna _ Tom_
    // 2024".
    for (QChar &c : safe) {
        if (unsafe.contains(c))
            c = u'_';
    }
    return safe.trimmed();
}

QString QrCodeUtils::proposedFileName(const QString &projectTitle, qint64 msecsSinceEpoch)
{
    // A blank title still gives a usable name, with two underscores in a row:
    // "Selfie_QR__1700000000000.png".
    return QStringLiteral("Selfie_QR_") + createSafeFileName(projectTitle) + u'_' +
           QString::number(msecsSinceEpoch) + QStringLiteral(".png");
}

// The first call must come after the application object exists, because the static is initialised
// once and keeps the parent it got then.
QNetworkAccessManager *QrCodeUtils::network()
{
    // Lives with the application object, so it outlives every download.
    static QNetworkAccessManager *manager =
        new GuardedNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

QCoro::Task<QByteArray> QrCodeUtils::fetchImage(QString imageUrl)
{
    // Strict parsing makes a malformed address invalid instead of repairing it.
    const QUrl url(imageUrl, QUrl::StrictMode);
    // The address comes from the service: only a web address is fetched, never a local file.
    if (!url.isValid() || !isAllowedContentUrl(url)) {
        qCWarning(lcTransfer).noquote() << "QR code address is not a web address:" << imageUrl;
        throw QrDownloadError(kFailed);
    }

    // What is sent is networkRequest; this object carries the address along for awaitReply() and
    // for the error below.
    HttpRequest request;
    request.path = url.toString();
    QNetworkRequest networkRequest(url);
    const HttpReply reply =
        co_await awaitReply(network()->get(networkRequest), request, HttpTimeouts{});
    // A 404 ends here as a transport error, while a 204 passes this test and is refused by the
    // next one.
    if (!reply.isSuccessStatus())
        throw TransportError(TransportError::Kind::BadResponse,
                             QStringLiteral("Status code %1").arg(reply.status), request, reply);
    if (reply.status != 200)
        throw QrDownloadError(kFailed + QStringLiteral(": Status code %1").arg(reply.status));
    co_return reply.rawBody;
}

// The parameters are copies kept in the coroutine's frame, since the file dialog can stay open
// long after the caller's strings are gone.
QCoro::Task<> QrCodeUtils::downloadQrCode(QString imageUrl, QString projectTitle)
{
    const QString proposed = proposedFileName(projectTitle, QDateTime::currentMSecsSinceEpoch());
    const std::optional<QString> path = co_await FileUtils::pickSaveFile(
        QStringLiteral("Save QR Code As"), proposed, QStringLiteral("png"));
    // The path is asked for before anything is fetched, so a cancel costs no request.
    if (!path)
        co_return;

    try {
        const QByteArray bytes = co_await fetchImage(imageUrl);
        // Written aside and moved in place: a failed write leaves no half file behind.
        QSaveFile file(*path);
        // The tests run left to right, so commit() is reached only after every byte was accepted;
        // without it the target file stays as it was.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
            !file.commit()) {
            qCWarning(lcTransfer).noquote() << "QR code not written:" << file.errorString();
            throw QrDownloadError(kFailed);
        }
        Utils::showSnackbar(QStringLiteral("QR code downloaded to: ") + *path,
                            QStringLiteral("Success"));
    } catch (const TransportError &e) {
        qCWarning(lcTransfer).noquote() << "QR code not downloaded:" << e.message();
        Utils::showSnackbar(QStringLiteral("Network error: ") + e.message(),
                            QStringLiteral("Error"));
    } catch (const QrDownloadError &e) {
        Utils::showSnackbar(e.message(), QStringLiteral("Error"));
    }
}

} // namespace pivra
