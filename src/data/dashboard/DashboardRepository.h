#pragma once

#include "data/dashboard/ApiDashboardProvider.h"

#include <memory>

namespace pivra {

// Where the home screen reads its dashboard: forwarded to the provider, never cached.
class DashboardRepository
{
public:
    explicit DashboardRepository(ApiDashboardProvider *provider);
    explicit DashboardRepository(std::unique_ptr<ApiDashboardProvider> provider);

    // The registered repository, or a new one over ApiDashboardProvider::to().
    static DashboardRepository *to();

    // A repository over the same client whose requests belong to `owner`: destroying the owner
    // aborts what it still waits for, then deletes the repository.
    DashboardRepository *boundTo(QObject *owner) const;

    QCoro::Task<ApiResponse<Dashboard>> get();

private:
    std::unique_ptr<ApiDashboardProvider> m_ownProvider;
    ApiDashboardProvider *m_provider;
};

} // namespace pivra
