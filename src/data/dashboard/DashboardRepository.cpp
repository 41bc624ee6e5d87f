/*
 * Passes dashboard reads straight to a provider that is either borrowed or owned, depending on the
 * constructor.
 */
#include "data/dashboard/DashboardRepository.h"

#include "core/Registry.h"

namespace pivra {

DashboardRepository::DashboardRepository(ApiDashboardProvider *provider)
    : m_provider(provider)
{}

// Relies on m_ownProvider being declared first, so it is filled before m_provider points into it.
DashboardRepository::DashboardRepository(std::unique_ptr<ApiDashboardProvider> provider)
    : m_ownProvider(std::move(provider))
    , m_provider(m_ownProvider.get())
{}

// The helper object below deletes the result, so the caller must not; the owner must not be null,
// or that never happens.
DashboardRepository *DashboardRepository::boundTo(QObject *owner) const
{
    auto *bound = new DashboardRepository(
        std::make_unique<ApiDashboardProvider>(m_provider->client(), owner));
    // A child goes after the owner's destroyed() signal, which is what aborts the requests.
    QObject::connect(new QObject(owner), &QObject::destroyed, [bound] { delete bound; });
    return bound;
}

DashboardRepository *DashboardRepository::to()
{
    return ServiceRegistry::instance().findOrPut<DashboardRepository>(
        [] { return std::make_unique<DashboardRepository>(ApiDashboardProvider::to()); });
}

QCoro::Task<ApiResponse<Dashboard>> DashboardRepository::get()
{
    return m_provider->get();
}

} // namespace pivra
