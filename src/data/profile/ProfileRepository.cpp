#include "data/profile/ProfileRepository.h"

#include "core/Registry.h"

namespace pivra {

ProfileRepository::ProfileRepository(ApiProfileProvider *provider)
    : m_provider(provider)
{}

ProfileRepository::ProfileRepository(std::unique_ptr<ApiProfileProvider> provider)
    : m_ownProvider(std::move(provider))
    , m_provider(m_ownProvider.get())
{}

ProfileRepository *ProfileRepository::boundTo(QObject *owner) const
{
    auto *bound =
        new ProfileRepository(std::make_unique<ApiProfileProvider>(m_provider->client(), owner));
    // A child goes after the owner's destroyed() signal, which is what aborts the requests.
    QObject::connect(new QObject(owner), &QObject::destroyed, [bound] { delete bound; });
    return bound;
}

ProfileRepository *ProfileRepository::to()
{
    return ServiceRegistry::instance().findOrPut<ProfileRepository>(
        [] { return std::make_unique<ProfileRepository>(ApiProfileProvider::to()); });
}

// Each call hands the provider's task straight back: it has already started and holds its own
// copies of the arguments, so the repository may go while the request is on its way.

QCoro::Task<ApiResponse<Profile>> ProfileRepository::get()
{
    return m_provider->get();
}

QCoro::Task<ApiResponse<Profile>> ProfileRepository::updateProfileName(QString name)
{
    return m_provider->updateProfileName(name);
}

QCoro::Task<ApiResponse<ServerResponse>> ProfileRepository::changePassword(QString currentPassword,
                                                                          QString newPassword)
{
    return m_provider->changePassword(currentPassword, newPassword);
}

} // namespace pivra
