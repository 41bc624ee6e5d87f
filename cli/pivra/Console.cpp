#include "ConsoleFrontEnd.h"

#include "data/api/ApiResponse.h"
#include "data/api/HttpExchange.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <memory>

namespace pivra::cli {

void printLine(const QString &line, FILE *stream)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void ConsoleNotifier::showNotice(const QString &title, const QString &message, Kind kind)
{
    printLine(title + QStringLiteral(": ") + message, kind == Kind::Failure ? stderr : stdout);
}

void ConsoleNotifier::showSnackbar(const QString &message, const QString &title)
{
    printLine(title.isEmpty() ? message : title + QStringLiteral(": ") + message);
}

void ConsoleNotifier::showOverlay(const QString &status)
{
    printLine(status);
}

MemoryTokenSource::MemoryTokenSource(QUrl apiBaseUrl, QString access, QString refresh)
    : m_apiBaseUrl(std::move(apiBaseUrl))
    , m_access(std::move(access))
    , m_refresh(std::move(refresh))
{}

QCoro::Task<bool> MemoryTokenSource::refreshTokens()
{
    // A plain client of its own: the refresh must not pass through the hooks it serves.
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("user/token/refresh/");
    const QUrl url = m_apiBaseUrl.resolved(QUrl(request.path));
    QNetworkRequest networkRequest(url);
    networkRequest.setHeader(QNetworkRequest::ContentTypeHeader,
                             QStringLiteral("application/json"));
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("refresh"), m_refresh}})
                                .toJson(QJsonDocument::Compact);
    auto network = std::make_unique<QNetworkAccessManager>();
    try {
        const HttpReply reply =
            co_await awaitReply(network->post(networkRequest, body), request, HttpTimeouts{});
        if (!reply.isSuccessStatus())
            co_return false;
        const auto response =
            ApiResponse<QJsonObject>::getResponse(reply, [](const QJsonObject &o) { return o; });
        if (!response.success || !response.data)
            co_return false;
        const QString access = response.data->value(QStringLiteral("access")).toString();
        const QString refresh = response.data->value(QStringLiteral("refresh")).toString();
        if (access.isEmpty() || refresh.isEmpty())
            co_return false;
        m_access = access;
        m_refresh = refresh;
        co_return true;
    } catch (const std::exception &e) {
        printLine(QStringLiteral("Cannot renew the sign-in: ") + QString::fromLocal8Bit(e.what()),
                  stderr);
    }
    co_return false;
}

} // namespace pivra::cli
