#pragma once

#include "data/api/ApiResponse.h"
#include "data/dashboard/Dashboard.h"

#include <QCoro/QCoroTask>
#include <QObject>

namespace pivra {

class ApiClient;

// The dashboard endpoint. A request that gets no answer at all throws TransportError to the
// caller.
class ApiDashboardProvider
{
public:
    // With an owner, every request belongs to it: destroying the owner aborts what it waits for.
    explicit ApiDashboardProvider(ApiClient *client, QObject *owner = nullptr);

    // The registered provider, or a new one over the registered ApiClient.
    static ApiDashboardProvider *to();

    ApiClient *client() const { return m_client; }

    // GET "dashboard/".
    QCoro::Task<ApiResponse<Dashboard>> get();

private:
    ApiClient *m_client;
    QObject *m_owner; // may be null: requests nobody cancels
};

} // namespace pivra
