#pragma once

#include "data/dashboard/ApiDashboardProvider.h"

namespace pivra {

// Where the home screen reads its dashboard: forwarded to the provider, never cached.
class DashboardRepository
{
public:
    explicit DashboardRepository(ApiDashboardProvider *provider);

    // The registered repository, or a new one over ApiDashboardProvider::to().
    static DashboardRepository *to();

    QCoro::Task<ApiResponse<Dashboard>> get();

private:
    ApiDashboardProvider *m_provider;
};

} // namespace pivra
