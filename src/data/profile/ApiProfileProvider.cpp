/*
 * Sends the profile and password requests through the shared ApiClient and hands each reply, with
 * the matching parser, to ApiResponse::getResponse. The provider holds two plain pointers and no
 * other state, so calls do not depend on each other.
 */
#include "data/profile/ApiProfileProvider.h"

#include "core/Registry.h"
#include "data/api/ApiClient.h"

namespace pivra {

// Neither pointer is owned here; the client has to outlive the requests made through it.
ApiProfileProvider::ApiProfileProvider(ApiClient *client, QObject *owner)
    : m_client(client)
    , m_owner(owner)
{}

ApiProfileProvider *ApiProfileProvider::to()
{
    // No owner is given, so requests of the registered provider are not tied to the life of any
    // object.
    return ServiceRegistry::instance().findOrPut<ApiProfileProvider>(
        [] { return std::make_unique<ApiProfileProvider>(ApiClient::to()); });
}

QCoro::Task<ApiResponse<Profile>> ApiProfileProvider::get()
{
    // Members are read before the coroutine suspends; afterwards only the local reply is used, so
    // the provider may be deleted meanwhile.
    const HttpReply reply = co_await m_client->get(QStringLiteral("user/profile/"), m_owner);
    co_return ApiResponse<Profile>::getResponse(reply, &Profile::fromJson);
}

QCoro::Task<ApiResponse<Profile>> ApiProfileProvider::updateProfileName(QString name)
{
    const QJsonObject body{{QStringLiteral("name"), name}};
    const HttpReply reply =
        co_await m_client->patch(QStringLiteral("user/profile/"), body, m_owner);
    co_return ApiResponse<Profile>::getResponse(reply, &Profile::fromJson);
}

QCoro::Task<ApiResponse<ServerResponse>> ApiProfileProvider::changePassword(QString currentPassword,
                                                                            QString newPassword)
{
    // The request log masks both fields (their names mention a password).
    const QJsonObject body{{QStringLiteral("old_password"), currentPassword},
                           {QStringLiteral("new_password"), newPassword}};
    const HttpReply reply =
        co_await m_client->post(QStringLiteral("user/password/change/"), body, m_owner);
    co_return ApiResponse<ServerResponse>::getResponse(reply, &ServerResponse::fromJson);
}

} // namespace pivra
