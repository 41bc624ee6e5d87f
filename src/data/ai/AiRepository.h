#pragma once

#include "data/ai/ApiAiProvider.h"

#include <memory>

namespace pivra {

// Where the AI delivery screen reaches the service: every call forwarded unchanged to the
// provider, nothing cached.
class AiRepository
{
public:
    explicit AiRepository(ApiAiProvider *provider);
    explicit AiRepository(std::unique_ptr<ApiAiProvider> provider);

    // The registered repository (kept until the program ends), or a new one over
    // ApiAiProvider::to().
    static AiRepository *to();

    // A repository over the same client whose requests belong to `owner`: destroying the owner
    // aborts what it still waits for, then deletes the repository.
    AiRepository *boundTo(QObject *owner) const;

    QCoro::Task<ApiResponse<AiServiceInfo>> getAiInfo(QString projectId);
    QCoro::Task<ApiResponse<AiServiceData>> createAiService(QString projectId);
    QCoro::Task<ApiResponse<AiServiceSummary>> getAiSummary(QString serviceId);
    QCoro::Task<ApiResponse<BasePaginationResponse<AiRegistration>>>
    getRegistrations(QString serviceId, qint64 offset);

private:
    std::unique_ptr<ApiAiProvider> m_ownProvider;
    ApiAiProvider *m_provider;
};

} // namespace pivra
