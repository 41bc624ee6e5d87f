#pragma once

#include "data/api/ApiResponse.h"
#include "data/api/ServerResponse.h"
#include "data/profile/Profile.h"

#include <QCoro/QCoroTask>
#include <QObject>

namespace pivra {

class ApiClient;

// The signed-in user's own endpoints. A request that gets no answer at all throws
// TransportError to the caller.
class ApiProfileProvider
{
public:
    // With an owner, every request belongs to it: destroying the owner aborts what it waits for.
    explicit ApiProfileProvider(ApiClient *client, QObject *owner = nullptr);

    // The registered provider, or a new one over the registered ApiClient.
    static ApiProfileProvider *to();

    ApiClient *client() const { return m_client; }

    // GET "user/profile/".
    QCoro::Task<ApiResponse<Profile>> get();
    // PATCH "user/profile/" with {"name": name}.
    QCoro::Task<ApiResponse<Profile>> updateProfileName(QString name);
    // POST "user/password/change/" with {"old_password", "new_password"}.
    QCoro::Task<ApiResponse<ServerResponse>> changePassword(QString currentPassword,
                                                            QString newPassword);

private:
    ApiClient *m_client;
    QObject *m_owner; // may be null: requests nobody cancels
};

} // namespace pivra
