#pragma once

#include "data/api/ApiResponse.h"
#include "data/dashboard/Dashboard.h"

#include <QCoro/QCoroTask>

namespace pivra {

class ApiClient;

// The dashboard endpoint. A request that gets no answer at all throws TransportError to the
// caller.
class ApiDashboardProvider
{
public:
    explicit ApiDashboardProvider(ApiClient *client);

    // The registered provider, or a new one over the registered ApiClient.
    static ApiDashboardProvider *to();

    // GET "dashboard/".
    QCoro::Task<ApiResponse<Dashboard>> get();

private:
    ApiClient *m_client;
};

} // namespace pivra
