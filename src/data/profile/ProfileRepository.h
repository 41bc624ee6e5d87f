#pragma once

#include "data/profile/ApiProfileProvider.h"

#include <memory>

namespace pivra {

// The profile operations, forwarded unchanged to the provider.
class ProfileRepository
{
public:
    explicit ProfileRepository(ApiProfileProvider *provider);
    explicit ProfileRepository(std::unique_ptr<ApiProfileProvider> provider);

    // The registered repository, or a new one over ApiProfileProvider::to().
    static ProfileRepository *to();

    // A repository over the same client whose requests belong to `owner`: destroying the owner
    // aborts what it still waits for, then deletes the repository.
    ProfileRepository *boundTo(QObject *owner) const;

    QCoro::Task<ApiResponse<Profile>> get();
    QCoro::Task<ApiResponse<Profile>> updateProfileName(QString name);
    QCoro::Task<ApiResponse<ServerResponse>> changePassword(QString currentPassword,
                                                            QString newPassword);

private:
    std::unique_ptr<ApiProfileProvider> m_ownProvider;
    ApiProfileProvider *m_provider;
};

} // namespace pivra
