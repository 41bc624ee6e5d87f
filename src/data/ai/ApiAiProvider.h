#pragma once

#include "data/ai/AiRecords.h"
#include "data/api/ApiResponse.h"
#include "data/api/BasePaginationResponse.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

namespace pivra {

class ApiClient;

// The AI delivery calls. Error statuses come back as failed responses; a request that gets no
// answer at all throws TransportError to the caller.
//
// With an owner, every request belongs to it: destroying the owner aborts what it waits for.
// The coroutines copy what they need before their first suspension, so a provider that goes
// with its owner never strands a call in flight.
class ApiAiProvider
{
public:
    explicit ApiAiProvider(ApiClient *client, QObject *owner = nullptr);

    // The registered provider (kept until the program ends), or a new one over the registered
    // ApiClient.
    static ApiAiProvider *to();

    ApiClient *client() const { return m_client; }

    static constexpr qint64 registrationPageSize = 20;

    // GET ai/services/check-availability?event_id=<project id>
    QCoro::Task<ApiResponse<AiServiceInfo>> getAiInfo(QString projectId);
    // POST ai/services/ with {"event_id": <project id>}
    QCoro::Task<ApiResponse<AiServiceData>> createAiService(QString projectId);
    // GET ai/services/<service id>/summary/
    QCoro::Task<ApiResponse<AiServiceSummary>> getAiSummary(QString serviceId);
    // GET ai/services/<service id>/registrations/?offset=<offset>&limit=20
    QCoro::Task<ApiResponse<BasePaginationResponse<AiRegistration>>>
    getRegistrations(QString serviceId, qint64 offset);

private:
    ApiClient *m_client;
    QObject *m_owner; // may be null: requests nobody cancels
};

} // namespace pivra
