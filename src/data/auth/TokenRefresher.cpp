#include "data/auth/TokenRefresher.h"
#include "data/api/GuardedNetworkAccessManager.h"

#include "core/AppSettings.h"
#include "core/LaterDelete.h"
#include "core/Logging.h"
#include "data/api/ApiClient.h"
#include "data/api/ApiResponse.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <memory>

namespace pivra {
TokenRefresher::TokenRefresher(QUrl apiBaseUrl, HttpTimeouts timeouts)
    : m_apiBaseUrl(withTrailingSlash(std::move(apiBaseUrl)))
    , m_timeouts(timeouts)
{}

QCoro::Task<std::optional<LoginResponse>> TokenRefresher::refresh(QString refreshToken)
{
    try {
        HttpRequest request;
        request.method = "POST";
        request.path =
            m_apiBaseUrl.resolved(QUrl(QStringLiteral("user/token/refresh/"))).toString();
        // Sent even when empty: the service then refuses it and the caller keeps its 401.
        request.body = QJsonObject{{QStringLiteral("refresh"), refreshToken}};
        qCDebug(lcApi).noquote() << ApiClient::requestLogLine(request);

        const QUrl url(request.path);
        if (!isAllowedServiceUrl(url))
            throw TransportError(
                TransportError::Kind::Other,
                QStringLiteral("Refusing to send a token to %1").arg(url.toString()), request);

        // Deleted from the event loop: the exchange may end inside one of the reply's own
        // signals (a time-out), which must not see the client (and its replies) go under it.
        LaterDeleted<QNetworkAccessManager> network(new QNetworkAccessManager);
        QNetworkRequest networkRequest(url);
        keepRedirectsOnOrigin(networkRequest);
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader,
                                 QStringLiteral("application/json"));
        QNetworkReply *networkReply = network->post(
            networkRequest,
            QJsonDocument(std::get<QJsonObject>(request.body)).toJson(QJsonDocument::Compact));
        HttpReply reply = co_await awaitReply(networkReply, request, m_timeouts);

        // This client treats every status outside 200 to 299 as a failure.
        if (!reply.isSuccessStatus())
            throw TransportError(
                TransportError::Kind::BadResponse,
                QStringLiteral("The token renewal was answered with status %1").arg(reply.status),
                request, reply);
        const auto response =
            ApiResponse<LoginResponse>::getResponse(reply, &LoginResponse::fromJson);
        if (!response.success || !response.data || !response.data->hasTokens())
            throw Error(
                QStringLiteral("The token renewal was not accepted: ") +
                (response.error ? response.error->toString() : QStringLiteral("no tokens")));
        co_return response.data;
    } catch (const Error &e) {
        qCDebug(lcApi).noquote() << QStringLiteral("Error : ") + e.message() +
                                        QStringLiteral("\nStack : ") + e.stackTrace();
    } catch (const std::exception &e) {
        qCDebug(lcApi).noquote() << QStringLiteral("Error : ") + QString::fromLocal8Bit(e.what());
    }
    co_return std::nullopt;
}

} // namespace pivra
