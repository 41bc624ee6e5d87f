#pragma once

#include "data/billing/ApiBillingProvider.h"

#include <memory>

namespace pivra {

class InMemoryCacheService;

// Where the billing controllers read. Every read goes through the in-memory cache: a stored
// answer is handed back (the same object to every reader) while it is valid; otherwise the
// service is asked and a successful answer is stored under the read's key. A reload skips the
// stored answer and stores the fresh one, so every later reader sees the change.
class BillingRepository
{
public:
    enum class Read
    {
        cached,
        reload
    };

    template <class T> using Answer = std::shared_ptr<const ApiResponse<T>>;

    static inline const QString plansKey = QStringLiteral("billing_plans_0_10");
    static inline const QString subscriptionKey = QStringLiteral("current_subscription");
    static inline const QString transactionsPrefix = QStringLiteral("transactions_");
    // "transactions_20_10" for the page at offset 20 of ten.
    static QString transactionsKey(qint64 offset, qint64 limit);
    // "transactions_" followed by the id.
    static QString transactionKey(const QString &transactionId);

    // Without a cache every read asks the service.
    explicit BillingRepository(ApiBillingProvider *provider, InMemoryCacheService *cache = nullptr);
    explicit BillingRepository(std::unique_ptr<ApiBillingProvider> provider,
                               InMemoryCacheService *cache = nullptr);

    // The registered repository, or a new one over ApiBillingProvider::to() and the registered
    // cache service.
    static BillingRepository *to();

    // A repository over the same client and cache whose requests belong to `owner`: destroying
    // the owner aborts what it still waits for, then deletes the repository.
    BillingRepository *boundTo(QObject *owner) const;

    QCoro::Task<Answer<PaginatedPlanList>> getPlans(Read read = Read::cached);
    QCoro::Task<Answer<Subscription>> getCurrentSubscription(Read read = Read::cached);
    QCoro::Task<Answer<PaginatedTransactionList>> getTransactions(qint64 limit, qint64 offset = 0,
                                                                  Read read = Read::cached);
    QCoro::Task<Answer<Transaction>> getTransactionById(QString transactionId);

    // Drops every stored transaction page and transaction: after the history was reloaded, a
    // later page must not come from before the reload.
    void forgetTransactions();

private:
    std::unique_ptr<ApiBillingProvider> m_ownProvider;
    ApiBillingProvider *m_provider;
    InMemoryCacheService *m_cache = nullptr; // a service: outlives every caller
};

} // namespace pivra
