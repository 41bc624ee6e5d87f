/*
 * Turns the AI delivery calls into HTTP requests and their replies into typed responses. Each call
 * builds its path, sends it through the shared ApiClient with m_owner attached, and passes the
 * reply with a record converter to getResponse(). Calls with query items fill an HttpRequest
 * themselves, because the client's get() takes only a path.
 */
#include "data/ai/ApiAiProvider.h"

#include "core/Registry.h"
#include "data/api/ApiClient.h"

#include <QUrl>

namespace pivra {
namespace {

// The service's path, with its id as exactly one path segment.
QString servicePath(const QString &serviceId, const QString &tail)
{
    // Percent-encoding turns a slash inside the id into %2F, so "a/b" with "summary/" gives
    // "ai/services/a%2Fb/summary/" and no extra segment.
    return QStringLiteral("ai/services/") +
           QString::fromLatin1(QUrl::toPercentEncoding(serviceId)) + u'/' + tail;
}

} // namespace

ApiAiProvider::ApiAiProvider(ApiClient *client, QObject *owner)
    : m_client(client)
    , m_owner(owner)
{}

ApiAiProvider *ApiAiProvider::to()
{
    // ApiClient must already be registered when the provider is first built, or its lookup throws
    // RegistryError. Permanent registration keeps the provider through route changes, which
    // AiRepository needs because it holds a bare pointer to it.
    auto &registry = ServiceRegistry::instance();
    if (registry.isRegistered<ApiAiProvider>())
        return registry.find<ApiAiProvider>();
    return registry.put<ApiAiProvider>(std::make_unique<ApiAiProvider>(ApiClient::to()), {}, true);
}

QCoro::Task<ApiResponse<AiServiceInfo>> ApiAiProvider::getAiInfo(QString projectId)
{
    HttpRequest request;
    request.path = QStringLiteral("ai/services/check-availability");
    // QUrlQuery takes %XX in a value as already encoded, so the id is encoded first: "a+b" is sent
    // as "a%2Bb" and not with a bare plus.
    request.query.addQueryItem(QStringLiteral("event_id"),
                               QString::fromLatin1(QUrl::toPercentEncoding(projectId)));
    request.owner = m_owner;
    request.hasOwner = m_owner != nullptr;
    const HttpReply reply = co_await m_client->send(std::move(request));
    co_return ApiResponse<AiServiceInfo>::getResponse(reply, &AiServiceInfo::fromJson);
}

QCoro::Task<ApiResponse<AiServiceData>> ApiAiProvider::createAiService(QString projectId)
{
    const QJsonObject body{{QStringLiteral("event_id"), projectId}};
    const HttpReply reply = co_await m_client->post(QStringLiteral("ai/services/"), body, m_owner);
    co_return ApiResponse<AiServiceData>::getResponse(reply, &AiServiceData::fromJson);
}

QCoro::Task<ApiResponse<AiServiceSummary>> ApiAiProvider::getAiSummary(QString serviceId)
{
    const HttpReply reply =
        co_await m_client->get(servicePath(serviceId, QStringLiteral("summary/")), m_owner);
    co_return ApiResponse<AiServiceSummary>::getResponse(reply, &AiServiceSummary::fromJson);
}

QCoro::Task<ApiResponse<BasePaginationResponse<AiRegistration>>>
ApiAiProvider::getRegistrations(QString serviceId, qint64 offset)
{
    HttpRequest request;
    request.path = servicePath(serviceId, QStringLiteral("registrations/"));
    // The offset is sent as given, without a range check; 40 yields offset=40&limit=20.
    request.query.addQueryItem(QStringLiteral("offset"), QString::number(offset));
    request.query.addQueryItem(QStringLiteral("limit"), QString::number(registrationPageSize));
    request.owner = m_owner;
    request.hasOwner = m_owner != nullptr;
    const HttpReply reply = co_await m_client->send(std::move(request));
    co_return ApiResponse<BasePaginationResponse<AiRegistration>>::getResponse(
        reply, &AiRegistration::fromPagination);
}

} // namespace pivra
