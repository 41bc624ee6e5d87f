#include "data/profile/ProfileRepository.h"

#include "core/Registry.h"

namespace pivra {

ProfileRepository::ProfileRepository(ApiProfileProvider *provider)
    : m_provider(provider)
{}

ProfileRepository *ProfileRepository::to()
{
    return ServiceRegistry::instance().findOrPut<ProfileRepository>(
        [] { return std::make_unique<ProfileRepository>(ApiProfileProvider::to()); });
}

// The provider is taken before the first suspension; the repository is not touched after it.

QCoro::Task<ApiResponse<Profile>> ProfileRepository::get()
{
    auto result = co_await m_provider->get();
    co_return result;
}

QCoro::Task<ApiResponse<Profile>> ProfileRepository::updateProfileName(QString name)
{
    auto result = co_await m_provider->updateProfileName(name);
    co_return result;
}

QCoro::Task<ApiResponse<ServerResponse>> ProfileRepository::changePassword(QString currentPassword,
                                                                          QString newPassword)
{
    auto result = co_await m_provider->changePassword(currentPassword, newPassword);
    co_return result;
}

} // namespace pivra
