/*
 * Passes the AI delivery calls on to an ApiAiProvider, which is either shared or owned by the
 * repository. The repository from to() uses the registered provider, while boundTo() makes one
 * whose requests end with a given object.
 */
#include "data/ai/AiRepository.h"

#include "core/Registry.h"

namespace pivra {

AiRepository::AiRepository(ApiAiProvider *provider)
    : m_provider(provider)
{}

// m_ownProvider is declared before m_provider and so is set first; swapping the declarations would
// make get() read an unset pointer.
AiRepository::AiRepository(std::unique_ptr<ApiAiProvider> provider)
    : m_ownProvider(std::move(provider))
    , m_provider(m_ownProvider.get())
{}

AiRepository *AiRepository::to()
{
    auto &registry = ServiceRegistry::instance();
    if (registry.isRegistered<AiRepository>())
        return registry.find<AiRepository>();
    // The provider is registered before the repository, so clear(), working newest first, removes
    // the repository first.
    return registry.put<AiRepository>(std::make_unique<AiRepository>(ApiAiProvider::to()), {},
                                      true);
}

// The owner must not be null, and it deletes the result, so callers must not.
AiRepository *AiRepository::boundTo(QObject *owner) const
{
    auto *bound = new AiRepository(std::make_unique<ApiAiProvider>(m_provider->client(), owner));
    // A child goes after the owner's destroyed() signal, which is what aborts the requests.
    QObject::connect(new QObject(owner), &QObject::destroyed, [bound] { delete bound; });
    return bound;
}

QCoro::Task<ApiResponse<AiServiceInfo>> AiRepository::getAiInfo(QString projectId)
{
    return m_provider->getAiInfo(std::move(projectId));
}

QCoro::Task<ApiResponse<AiServiceData>> AiRepository::createAiService(QString projectId)
{
    return m_provider->createAiService(std::move(projectId));
}

QCoro::Task<ApiResponse<AiServiceSummary>> AiRepository::getAiSummary(QString serviceId)
{
    return m_provider->getAiSummary(std::move(serviceId));
}

QCoro::Task<ApiResponse<BasePaginationResponse<AiRegistration>>>
AiRepository::getRegistrations(QString serviceId, qint64 offset)
{
    return m_provider->getRegistrations(std::move(serviceId), offset);
}

} // namespace pivra
