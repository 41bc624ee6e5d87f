#pragma once

#include "data/api/ApiResponse.h"
#include "data/billing/BillingPage.h"
#include "data/billing/Subscription.h"

#include <QCoro/QCoroTask>
#include <QObject>

namespace pivra {

class ApiClient;

// The four billing reads. A request that gets no answer at all comes back as a failed response
// (no connection, time-out...), never as an exception.
class ApiBillingProvider
{
public:
    // With an owner, every request belongs to it: destroying the owner aborts what it waits for.
    explicit ApiBillingProvider(ApiClient *client, QObject *owner = nullptr);

    // The registered provider, or a new one over the registered ApiClient.
    static ApiBillingProvider *to();

    ApiClient *client() const { return m_client; }

    // Always the first ten plans.
    QCoro::Task<ApiResponse<PaginatedPlanList>> getPlans();
    QCoro::Task<ApiResponse<Subscription>> getCurrentSubscription();
    QCoro::Task<ApiResponse<PaginatedTransactionList>> getTransactions(qint64 limit, qint64 offset);
    QCoro::Task<ApiResponse<Transaction>> getTransactionById(QString transactionId);

private:
    template <class T>
    QCoro::Task<ApiResponse<T>> read(HttpRequest request, T (*fromJson)(const QJsonObject &));

    ApiClient *m_client;
    QObject *m_owner; // may be null: requests nobody cancels
};

} // namespace pivra
