#include "data/dashboard/DashboardRepository.h"

#include "core/Registry.h"

namespace pivra {

DashboardRepository::DashboardRepository(ApiDashboardProvider *provider)
    : m_provider(provider)
{}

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
