#pragma once

#include "app/billing/BillingViews.h"
#include "app/billing/TransactionListModel.h"
#include "core/Registry.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pivra {

class BillingRepository;

// The payment history, a page of ten at a time, and the details of one transaction.
class TransactionController : public QObject, public Registrable
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the billing route")
    // The list or a transaction's details are being read.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY updated)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY updated)
    // The last read of the list failed and nothing is shown: not the same as an empty history.
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY updated)
    Q_PROPERTY(pivra::TransactionListModel *transactions READ transactions CONSTANT)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY updated)
    Q_PROPERTY(int totalPages READ totalPages NOTIFY updated)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY updated)
    Q_PROPERTY(int pageSize READ pageSize CONSTANT)
    Q_PROPERTY(QString selectedTransactionId READ selectedTransactionId NOTIFY updated)
    Q_PROPERTY(bool hasSelectedTransaction READ hasSelectedTransaction NOTIFY updated)
    Q_PROPERTY(
        pivra::TransactionInfo selectedTransaction READ selectedTransactionInfo NOTIFY updated)

public:
    static constexpr int defaultPageSize = 10;

    explicit TransactionController(BillingRepository *repository, QObject *parent = nullptr);

    // Creation hook: the first page.
    void onInit() override;

    bool isLoading() const { return m_listLoading || m_detailsLoading; }
    bool isLoadingMore() const { return m_loadingMore; }
    bool loadFailed() const { return m_loadFailed && m_transactions.rowCount() == 0; }
    TransactionListModel *transactions() { return &m_transactions; }
    int currentPage() const { return m_currentPage; }
    int totalPages() const { return m_totalPages; }
    int totalCount() const { return m_totalCount; }
    int pageSize() const { return m_pageSize; }
    QString selectedTransactionId() const { return m_selectedTransactionId; }
    const std::optional<Transaction> &selectedTransaction() const { return m_selectedTransaction; }
    bool hasSelectedTransaction() const { return m_selectedTransaction.has_value(); }
    TransactionInfo selectedTransactionInfo() const;

    struct LoadOptions
    {
        bool init = false;
        bool refresh = false;
    };
    // The first page (init), the first page again from the service (refresh), or the next page.
    // A next page is refused while the list is being read or when every page is loaded.
    QCoro::Task<> loadTransactions(LoadOptions options);
    QCoro::Task<> loadNextPage();
    QCoro::Task<> refreshTransactions();
    QCoro::Task<> viewTransactionDetails(QString transactionId);

    Q_INVOKABLE void requestNextPage();
    Q_INVOKABLE void requestRefresh();
    Q_INVOKABLE void requestTransactionDetails(const QString &transactionId);
    // The details of the transaction in the table's row `row`.
    Q_INVOKABLE void requestTransactionDetailsAt(int row);
    Q_INVOKABLE void closeTransactionDetails();

    Q_INVOKABLE static QString formatAmount(double amount);
    Q_INVOKABLE static QString formatDate(const QDateTime &dateTime);
    Q_INVOKABLE static QString formatTime(const QDateTime &dateTime);

Q_SIGNALS:
    void updated();

private:
    BillingRepository *m_repository; // bound to this controller, which owns it
    TransactionListModel m_transactions;
    bool m_listLoading = true;
    bool m_loadingMore = false;
    bool m_detailsLoading = false;
    bool m_loadFailed = false;
    // Grows with every refresh: the answer of a load that a refresh replaced is dropped.
    int m_listGeneration = 0;
    int m_detailsSerial = 0;
    int m_currentPage = 0;
    int m_totalPages = 0;
    int m_totalCount = 0;
    int m_pageSize = defaultPageSize;
    QString m_selectedTransactionId;
    std::optional<Transaction> m_selectedTransaction;
};

} // namespace pivra
