#pragma once

#include "data/profile/ApiProfileProvider.h"

namespace pivra {

// The profile operations, forwarded unchanged to the provider.
class ProfileRepository
{
public:
    explicit ProfileRepository(ApiProfileProvider *provider);

    // The registered repository, or a new one over ApiProfileProvider::to().
    static ProfileRepository *to();

    QCoro::Task<ApiResponse<Profile>> get();
    QCoro::Task<ApiResponse<Profile>> updateProfileName(QString name);
    QCoro::Task<ApiResponse<ServerResponse>> changePassword(QString currentPassword,
                                                            QString newPassword);

private:
    ApiProfileProvider *m_provider;
};

} // namespace pivra
