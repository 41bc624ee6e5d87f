/*
 * Loads the transaction history page by page into a list model and, separately, the details of one
 * chosen transaction. The request methods start coroutines without waiting for them; all list
 * reads run through loadTransactions, and details through viewTransactionDetails. Each coroutine
 * notes a counter before it waits and drops its answer if the counter has moved on, so a replaced
 * read can't overwrite newer state. The list and the details have their own counters and loading
 * flags, and both report changes through the one updated signal.
 */
#include "app/billing/TransactionController.h"

#include "app/billing/BillingText.h"
#include "app/kit/Utils.h"
#include "core/Async.h"
#include "data/billing/BillingRepository.h"

#include <QPointer>

namespace pivra {

TransactionController::TransactionController(BillingRepository *repository, QObject *parent)
    : QObject(parent)
    , m_repository(repository->boundTo(this))
{}

void TransactionController::onInit()
{
    // Init raises no flag and emits nothing, because m_listLoading already starts as true. That
    // flag also makes next-page requests return at once until this first read ends.
    fireAndForget(loadTransactions({.init = true}), "transaction load");
}

TransactionInfo TransactionController::selectedTransactionInfo() const
{
    return m_selectedTransaction ? TransactionInfo::from(*m_selectedTransaction)
                                 : TransactionInfo{};
}

QCoro::Task<> TransactionController::loadTransactions(LoadOptions options)
{
    // The controller may be destroyed while the coroutine waits, so members are touched after the
    // wait only once this pointer has been checked.
    QPointer<TransactionController> self(this);
    auto read = BillingRepository::Read::cached;
    if (options.refresh) {
        // Whatever page load is still running belongs to the list being replaced.
        ++m_listGeneration;
        m_listLoading = true;
        // The page load being replaced leaves without clearing its own flag once the generation
        // differs, so the flag has to be cleared here.
        m_loadingMore = false;
        m_currentPage = 0;
        m_totalPages = 0;
        m_totalCount = 0;
        m_transactions.clear();
        // Later pages are read again too, so none of them predates the refreshed first page.
        m_repository->forgetTransactions();
        read = BillingRepository::Read::reload;
        Q_EMIT updated();
    } else if (!options.init) {
        // The page test applies only after a first success. If the first read failed,
        // m_currentPage is still 0 and a next-page request tries the first page again. An empty
        // history ends with m_currentPage 1 and m_totalPages 0, so it asks for no more.
        if (m_listLoading || m_loadingMore || (m_currentPage > 0 && m_currentPage >= m_totalPages))
            co_return;
        m_loadingMore = true;
        Q_EMIT updated();
    }
    const int generation = m_listGeneration;
    try {
        BillingRepository *repository = m_repository;
        // The offset counts the rows of the pages already loaded: with two pages of ten it is 20.
        // The cast comes before the multiplication so that the product is computed in 64 bits.
        const auto answer = co_await repository->getTransactions(
            m_pageSize, qint64(m_currentPage) * m_pageSize, read);
        if (!self)
            co_return;
        if (generation == m_listGeneration) {
            if (answer->success && answer->data) {
                const PaginatedTransactionList &page = *answer->data;
                m_transactions.append(page.results);
                m_totalCount = int(page.count);
                // Rounds up: 25 transactions in pages of 10 give 34 / 10 = 3 pages, and 0 give 9 /
                // 10 = 0.
                m_totalPages = int((page.count + m_pageSize - 1) / m_pageSize);
                // Moves on only after a success, so a failed page is asked for again at the same
                // offset.
                ++m_currentPage;
                m_loadFailed = false;
            } else {
                m_loadFailed = true;
                Utils::showSnackbar(
                    answer->messageOr(QStringLiteral("Failed to load transactions")));
            }
        }
    } catch (...) {
        ErrorScope::report(std::current_exception(), "loading transactions");
        if (self && generation == m_listGeneration) {
            m_loadFailed = true;
            Utils::showSnackbar(QStringLiteral("An error occurred while loading transactions"));
        }
    }
    // A load that a refresh has replaced must leave the flags alone, since they now describe the
    // refresh.
    if (!self || generation != m_listGeneration)
        co_return;
    m_listLoading = false;
    m_loadingMore = false;
    Q_EMIT updated();
}

QCoro::Task<> TransactionController::loadNextPage()
{
    co_await loadTransactions({});
}

QCoro::Task<> TransactionController::refreshTransactions()
{
    co_await loadTransactions({.refresh = true});
}

QCoro::Task<> TransactionController::viewTransactionDetails(QString transactionId)
{
    QPointer<TransactionController> self(this);
    // Opening a second transaction while the first is still loading raises the serial from 1 to 2,
    // so the first answer finds a mismatch and is dropped.
    const int serial = ++m_detailsSerial;
    m_selectedTransactionId = transactionId;
    // Clears the previous details before waiting, so they are never shown under the new id. After
    // a failure the id stays set while the details stay empty.
    m_selectedTransaction.reset();
    m_detailsLoading = true;
    Q_EMIT updated();
    try {
        BillingRepository *repository = m_repository;
        const auto answer = co_await repository->getTransactionById(transactionId);
        if (!self)
            co_return;
        if (serial == m_detailsSerial) {
            if (answer->success && answer->data)
                m_selectedTransaction = answer->data;
            else
                Utils::showSnackbar(
                    answer->messageOr(QStringLiteral("Failed to load transaction details")));
        }
    } catch (...) {
        ErrorScope::report(std::current_exception(), "loading a transaction");
        if (self && serial == m_detailsSerial)
            Utils::showSnackbar(
                QStringLiteral("An error occurred while loading transaction details"));
    }
    if (!self || serial != m_detailsSerial)
        co_return;
    m_detailsLoading = false;
    Q_EMIT updated();
}

void TransactionController::requestNextPage()
{
    fireAndForget(loadNextPage(), "transaction page load");
}

void TransactionController::requestRefresh()
{
    fireAndForget(refreshTransactions(), "transaction refresh");
}

void TransactionController::requestTransactionDetails(const QString &transactionId)
{
    fireAndForget(viewTransactionDetails(transactionId), "transaction details");
}

void TransactionController::requestTransactionDetailsAt(int row)
{
    const QList<Transaction> &loaded = m_transactions.transactions();
    if (row < 0 || row >= loaded.size())
        return;
    requestTransactionDetails(loaded.at(row).id);
}

void TransactionController::closeTransactionDetails()
{
    ++m_detailsSerial; // a detail still on its way no longer opens
    // The dropped load returns before it reaches its own clearing of this flag, so closing has to
    // do it.
    m_detailsLoading = false;
    m_selectedTransactionId.clear();
    m_selectedTransaction.reset();
    Q_EMIT updated();
}

QString TransactionController::formatAmount(double amount)
{
    return BillingText::amount(amount);
}

QString TransactionController::formatDate(const QDateTime &dateTime)
{
    return BillingText::transactionDate(dateTime);
}

QString TransactionController::formatTime(const QDateTime &dateTime)
{
    return BillingText::transactionTime(dateTime);
}

} // namespace pivra
