/*
 * Fetches the dashboard with one GET through the shared client and turns the reply into a typed
 * response.
 */
#include "data/dashboard/ApiDashboardProvider.h"

#include "core/Registry.h"
#include "data/api/ApiClient.h"

namespace pivra {

ApiDashboardProvider::ApiDashboardProvider(ApiClient *client, QObject *owner)
    : m_client(client)
    , m_owner(owner)
{}

ApiDashboardProvider *ApiDashboardProvider::to()
{
    return ServiceRegistry::instance().findOrPut<ApiDashboardProvider>(
        [] { return std::make_unique<ApiDashboardProvider>(ApiClient::to()); });
}

QCoro::Task<ApiResponse<Dashboard>> ApiDashboardProvider::get()
{
    // After this wait only the local reply is used, so the coroutine no longer depends on the
    // provider's members.
    const HttpReply reply = co_await m_client->get(QStringLiteral("dashboard/"), m_owner);
    co_return ApiResponse<Dashboard>::getResponse(reply, &Dashboard::fromJson);
}

} // namespace pivra
