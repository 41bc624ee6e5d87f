/*
 * Answers billing reads from the in-memory cache and falls back to the billing provider. The read
 * methods each pick a key and wrap the provider call in a callback; one shared coroutine then
 * looks in the cache, runs the callback if needed and stores a successful answer. Failed answers
 * reach the caller but are not stored.
 */
#include "data/billing/BillingRepository.h"

#include "core/InMemoryCacheService.h"
#include "core/Registry.h"

namespace pivra {

namespace {

// The repository may go with its route while a request is on its way: a read keeps its own
// copies of the cache pointer and the key, and touches nothing else after resuming. `ask` starts
// the provider's request (tasks start at once), so it is called only when the cache cannot answer.
template <class T>
QCoro::Task<std::shared_ptr<const ApiResponse<T>>>
cachedRead(InMemoryCacheService *cache, QString key, BillingRepository::Read read,
           std::function<QCoro::Task<ApiResponse<T>>()> ask)
{
    // A reload fails this test and goes on to the request, yet stores its answer under the same
    // key below. The pointer is checked as well as the validity, so an entry that yields nothing
    // also leads to a request.
    if (cache && read == BillingRepository::Read::cached && cache->isCacheValid(key)) {
        if (auto stored = cache->getCache<ApiResponse<T>>(key))
            co_return stored;
    }
    auto response = co_await ask();
    // The caller and the cache share this one object, which is why it is const.
    auto answer = std::make_shared<const ApiResponse<T>>(std::move(response));
    // After a failed reload nothing is written here, so an earlier entry is left as it was.
    if (cache && answer->success)
        cache->setCache<ApiResponse<T>>(key, answer);
    co_return answer;
}

} // namespace

// The offset comes first here, while getTransactions() takes the limit first: getTransactions(10,
// 20) reads under "transactions_20_10".
QString BillingRepository::transactionsKey(qint64 offset, qint64 limit)
{
    return transactionsPrefix + QString::number(offset) + u'_' + QString::number(limit);
}

// Shares its prefix with the page keys, so that forgetTransactions() drops both kinds at once.
QString BillingRepository::transactionKey(const QString &transactionId)
{
    return transactionsPrefix + transactionId;
}

BillingRepository::BillingRepository(ApiBillingProvider *provider, InMemoryCacheService *cache)
    : m_provider(provider)
    , m_cache(cache)
{}

// m_provider is read from m_ownProvider, so m_ownProvider must stay declared first in the class:
// members are initialised in declaration order.
BillingRepository::BillingRepository(std::unique_ptr<ApiBillingProvider> provider,
                                     InMemoryCacheService *cache)
    : m_ownProvider(std::move(provider))
    , m_provider(m_ownProvider.get())
    , m_cache(cache)
{}

// The cache service is looked up only when the repository is made, so it must be registered before
// the first call to be used.
BillingRepository *BillingRepository::to()
{
    return ServiceRegistry::instance().findOrPut<BillingRepository>([] {
        auto &registry = ServiceRegistry::instance();
        InMemoryCacheService *cache = registry.isRegistered<InMemoryCacheService>()
                                          ? registry.find<InMemoryCacheService>()
                                          : nullptr;
        return std::make_unique<BillingRepository>(ApiBillingProvider::to(), cache);
    });
}

// The caller must not delete the result, since the owner's destruction does. The owner must not be
// null, or the helper object below would have no parent to delete it.
BillingRepository *BillingRepository::boundTo(QObject *owner) const
{
    auto *bound = new BillingRepository(
        std::make_unique<ApiBillingProvider>(m_provider->client(), owner), m_cache);
    // A child goes after the owner's destroyed() signal, which is what aborts the requests.
    QObject::connect(new QObject(owner), &QObject::destroyed, [bound] { delete bound; });
    return bound;
}

QCoro::Task<BillingRepository::Answer<PaginatedPlanList>> BillingRepository::getPlans(Read read)
{
    // The callback captures this copy and not `this`, so it never reads the repository.
    ApiBillingProvider *provider = m_provider;
    return cachedRead<PaginatedPlanList>(m_cache, plansKey, read,
                                         [provider] { return provider->getPlans(); });
}

QCoro::Task<BillingRepository::Answer<Subscription>>
BillingRepository::getCurrentSubscription(Read read)
{
    ApiBillingProvider *provider = m_provider;
    return cachedRead<Subscription>(m_cache, subscriptionKey, read,
                                    [provider] { return provider->getCurrentSubscription(); });
}

QCoro::Task<BillingRepository::Answer<PaginatedTransactionList>>
BillingRepository::getTransactions(qint64 limit, qint64 offset, Read read)
{
    ApiBillingProvider *provider = m_provider;
    return cachedRead<PaginatedTransactionList>(
        m_cache, transactionsKey(offset, limit), read,
        [provider, limit, offset] { return provider->getTransactions(limit, offset); });
}

QCoro::Task<BillingRepository::Answer<Transaction>>
BillingRepository::getTransactionById(QString transactionId)
{
    // There is no reload variant: a stored transaction is returned until it turns invalid or
    // forgetTransactions() drops it.
    ApiBillingProvider *provider = m_provider;
    return cachedRead<Transaction>(
        m_cache, transactionKey(transactionId), Read::cached,
        [provider, transactionId] { return provider->getTransactionById(transactionId); });
}

// Plans and the current subscription stay stored, because their keys do not start with this
// prefix.
void BillingRepository::forgetTransactions()
{
    if (m_cache)
        m_cache->clearCacheByPrefix(transactionsPrefix);
}

} // namespace pivra
