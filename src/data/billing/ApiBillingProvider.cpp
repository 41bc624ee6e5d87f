/*
 * Turns each billing query into a GET request and passes it, with a matching fromJson function, to
 * one shared coroutine. That coroutine sends it through the ApiClient and converts either the
 * reply or the transport failure into an ApiResponse.
 */
#include "data/billing/ApiBillingProvider.h"

#include "core/Registry.h"
#include "data/api/ApiClient.h"

#include <QUrl>

namespace pivra {

namespace {
HttpRequest getRequest(QString path)
{
    HttpRequest request;
    request.method = "GET";
    request.path = std::move(path);
    return request;
}

HttpRequest pageRequest(QString path, qint64 offset, qint64 limit)
{
    HttpRequest request = getRequest(std::move(path));
    request.query.addQueryItem(QStringLiteral("offset"), QString::number(offset));
    request.query.addQueryItem(QStringLiteral("limit"), QString::number(limit));
    return request;
}
} // namespace

ApiBillingProvider::ApiBillingProvider(ApiClient *client, QObject *owner)
    : m_client(client)
    , m_owner(owner)
{}

ApiBillingProvider *ApiBillingProvider::to()
{
    return ServiceRegistry::instance().findOrPut<ApiBillingProvider>(
        [] { return std::make_unique<ApiBillingProvider>(ApiClient::to()); });
}

// Touches no member after the co_await, so the provider itself need not outlive the request. Only
// TransportError becomes a failed response; another exception from send() reaches the caller
// through the task.
template <class T>
QCoro::Task<ApiResponse<T>> ApiBillingProvider::read(HttpRequest request,
                                                     T (*fromJson)(const QJsonObject &))
{
    request.owner = m_owner;
    request.hasOwner = m_owner != nullptr;
    ApiClient *client = m_client;
    // Optional because the reply is assigned inside the try block but parsed after it, which keeps
    // parsing outside the transport handler.
    std::optional<HttpReply> reply;
    try {
        reply = co_await client->send(std::move(request));
    } catch (const TransportError &e) {
        co_return ApiResponse<T>::fromException(e);
    }
    co_return ApiResponse<T>::getResponse(*reply, fromJson);
}

QCoro::Task<ApiResponse<PaginatedPlanList>> ApiBillingProvider::getPlans()
{
    return read(pageRequest(QStringLiteral("billing/plans/"), 0, 10), &PaginatedPlanList::fromJson);
}

QCoro::Task<ApiResponse<Subscription>> ApiBillingProvider::getCurrentSubscription()
{
    return read(getRequest(QStringLiteral("billing/subscriptions/summary/")),
                &Subscription::fromJson);
}

QCoro::Task<ApiResponse<PaginatedTransactionList>>
ApiBillingProvider::getTransactions(qint64 limit, qint64 offset)
{
    // The argument order is swapped here: getTransactions(20, 40) asks for offset=40 and limit=20.
    return read(pageRequest(QStringLiteral("billing/transactions/"), offset, limit),
                &PaginatedTransactionList::fromJson);
}

// An id of "a/b" becomes "a%2Fb", so its slash does not split the path.
QCoro::Task<ApiResponse<Transaction>> ApiBillingProvider::getTransactionById(QString transactionId)
{
    // The id comes from the service: as one encoded path segment it cannot reach another path.
    return read(getRequest(QStringLiteral("billing/transactions/") +
                           QString::fromLatin1(QUrl::toPercentEncoding(transactionId)) + u'/'),
                &Transaction::fromJson);
}

} // namespace pivra
