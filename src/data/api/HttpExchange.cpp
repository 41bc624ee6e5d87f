/*
 * Waits for a QNetworkReply and turns it into an HttpReply or a TransportError. Two single-shot
 * timers and the requester's destruction can cut the wait short by aborting the reply; a flag
 * shared with the timer handlers tells a time-out from other aborts. Once the reply has finished,
 * the flag is judged first, then the status and error, and only then are the headers and body
 * read.
 */
#include "data/api/HttpExchange.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonParseError>
#include <QTimer>

#include <memory>

namespace pivra {

TransportError::Kind transportKind(QNetworkReply::NetworkError error)
{
    using Kind = TransportError::Kind;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return Kind::ConnectionError;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return Kind::ConnectionTimeout;
    case QNetworkReply::SslHandshakeFailedError:
        return Kind::BadCertificate;
    case QNetworkReply::OperationCanceledError:
        return Kind::Cancelled;
    default:
        return Kind::Other;
    }
}

QCoro::Task<HttpReply> awaitReply(QNetworkReply *reply, HttpRequest request, HttpTimeouts timeouts)
{
    // deleteLater() rather than delete: the coroutine may resume inside a signal of the reply,
    // which must outlive that emission. The guard also covers the throws below.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> guard(reply, [](QNetworkReply *r) { r->deleteLater(); });

    // Connect time-out until the request is on the wire, then a receive time-out that every
    // arriving byte restarts. Uploads are not limited (no send time-out).
    auto timedOut = std::make_shared<std::optional<TransportError::Kind>>();
    // Both timers are children of the reply and go with it. The flag is held by shared_ptr because
    // the handlers may outlive this coroutine's frame.
    auto *connectTimer = new QTimer(reply);
    auto *receiveTimer = new QTimer(reply);
    connectTimer->setSingleShot(true);
    receiveTimer->setSingleShot(true);
    connectTimer->setInterval(timeouts.connect);
    receiveTimer->setInterval(timeouts.receive);
    QObject::connect(connectTimer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = TransportError::Kind::ConnectionTimeout;
        // The flag is set before this call, since abort() can finish the reply and resume the wait
        // at once.
        reply->abort();
    });
    QObject::connect(receiveTimer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = TransportError::Kind::ReceiveTimeout;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::requestSent, receiveTimer, [connectTimer, receiveTimer] {
        connectTimer->stop();
        receiveTimer->start();
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, connectTimer, [connectTimer](qint64 sent, qint64) {
        if (sent > 0)
            connectTimer->stop(); // connected: the body is going out
    });
    // start() on a running timer begins the interval anew: with 60 s, data at 0, 50 and 100 s
    // keeps the reply alive.
    auto restartReceive = [connectTimer, receiveTimer] {
        connectTimer->stop();
        receiveTimer->start();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, receiveTimer, restartReceive);
    QObject::connect(reply, &QNetworkReply::downloadProgress, receiveTimer, restartReceive);
    // A timer left running could mark an answer that has already finished as timed out.
    QObject::connect(reply, &QNetworkReply::finished, connectTimer, [connectTimer, receiveTimer] {
        connectTimer->stop();
        receiveTimer->stop();
    });
    if (!reply->isFinished())
        connectTimer->start();

    // The requester went away: nothing will read the answer.
    if (request.hasOwner) {
        // hasOwner separates a request that never had an owner from one whose owner is already
        // gone.
        if (!request.owner)
            reply->abort();
        else
            QObject::connect(request.owner.data(), &QObject::destroyed, reply, &QNetworkReply::abort);
    }

    if (!reply->isFinished())
        co_await reply;

    // Tested before the reply's own error: a timer's abort would otherwise pass for a cancellation
    // or a lost connection.
    if (*timedOut) {
        throw TransportError(**timedOut,
                             **timedOut == TransportError::Kind::ConnectionTimeout ? QStringLiteral("Connection timeout.")
                                                                                   : QStringLiteral("Receive timeout."),
                             std::move(request));
    }

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An HTTP error such as 404 also sets error(), but has a status and becomes a normal
    // HttpReply. A status with a dropped or aborted transfer still throws, as the body may be cut
    // short.
    if (!statusAttribute.isValid() || reply->error() == QNetworkReply::OperationCanceledError
        || reply->error() == QNetworkReply::RemoteHostClosedError) {
        // No complete answer: refused, dropped, cancelled, TLS failure...
        const auto kind = statusAttribute.isValid() ? TransportError::Kind::ConnectionError : transportKind(reply->error());
        throw TransportError(kind, reply->errorString(), std::move(request));
    }

    HttpReply result;
    result.status = statusAttribute.toInt();
    result.rawBody = reply->readAll();
    // Header names are case-insensitive, so they are stored in lower case for lookups.
    for (const auto &pair : reply->rawHeaderPairs())
        result.headers.insert(pair.first.toLower(), pair.second);
    // A blank body is no parse failure. Malformed JSON is recorded, not thrown, so the status and
    // raw body still reach the caller.
    if (!result.rawBody.trimmed().isEmpty()) {
        QJsonParseError parseError;
        result.json = QJsonDocument::fromJson(result.rawBody, &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            result.jsonParseFailed = true;
            result.jsonParseError = parseError.errorString();
        }
    }
    result.request = std::move(request);
    co_return result;
}

} // namespace pivra
