/*
 * Feeds the history table from a flat list that grows at its end by append and is emptied by
 * clear. The stored transactions stay as they arrived; data turns one into display texts each time
 * a view asks for a role.
 */
#include "app/billing/TransactionListModel.h"

#include "app/billing/BillingViews.h"

namespace pivra {

TransactionListModel::TransactionListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int TransactionListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a view is asking for the children of a row, and rows in a flat list
    // have none.
    return parent.isValid() ? 0 : int(m_transactions.size());
}

QVariant TransactionListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TransactionInfo info = TransactionInfo::from(m_transactions.at(index.row()));
    switch (role) {
    case TransactionIdRole:
        return info.id;
    case ShortIdRole:
        return info.shortId;
    case InvoiceNumberRole:
        return info.invoiceNumber;
    case DateTextRole:
        return info.dateText;
    case TimeTextRole:
        return info.timeText;
    case AmountTextRole:
        return info.amountText;
    case TypeRole:
        return info.type;
    case TypeTextRole:
        return info.typeText;
    case StatusRole:
        return info.status;
    case StatusTextRole:
        return info.statusText;
    default:
        return {};
    }
}

QHash<int, QByteArray> TransactionListModel::roleNames() const
{
    // These names are what QML delegates bind to; each role here needs its case in data.
    return {{TransactionIdRole, "transactionId"},
            {ShortIdRole, "shortId"},
            {InvoiceNumberRole, "invoiceNumber"},
            {DateTextRole, "dateText"},
            {TimeTextRole, "timeText"},
            {AmountTextRole, "amountText"},
            {TypeRole, "type"},
            {TypeTextRole, "typeText"},
            {StatusRole, "status"},
            {StatusTextRole, "statusText"}};
}

void TransactionListModel::append(const QList<Transaction> &transactions)
{
    // An empty page must stop here, because beginInsertRows needs a last row that is not before
    // the first.
    if (transactions.isEmpty())
        return;
    const int first = int(m_transactions.size());
    // Both ends are inclusive: ten transactions added to ten give rows 10 to 19.
    beginInsertRows({}, first, first + int(transactions.size()) - 1);
    m_transactions.append(transactions);
    endInsertRows();
    Q_EMIT countChanged();
}

void TransactionListModel::clear()
{
    if (m_transactions.isEmpty())
        return;
    beginResetModel();
    m_transactions.clear();
    endResetModel();
    Q_EMIT countChanged();
}

} // namespace pivra
