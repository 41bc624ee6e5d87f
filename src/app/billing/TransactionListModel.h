/*
 * Declares the list model that the transaction controller fills and the history table reads
 * through named roles.
 */
#pragma once

#include "data/billing/Transaction.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace pivra {

// The loaded transactions in arrival order, with the texts of the history table.
class TransactionListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the transaction controller")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    // Starts above Qt::UserRole to keep clear of Qt's built-in roles. A new role also needs a case
    // in data and a name in roleNames.
    enum Role
    {
        TransactionIdRole = Qt::UserRole + 1,
        ShortIdRole,
        InvoiceNumberRole,
        DateTextRole,
        TimeTextRole,
        AmountTextRole,
        TypeRole,     // wire text
        TypeTextRole, // "Payment"
        StatusRole,   // wire text
        StatusTextRole,
    };
    Q_ENUM(Role)

    explicit TransactionListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Refers to the live list, so its contents change with append and clear.
    const QList<Transaction> &transactions() const { return m_transactions; }
    void append(const QList<Transaction> &transactions);
    void clear();

Q_SIGNALS:
    // Emitted after the rows have changed; an append or clear that changes nothing stays silent.
    void countChanged();

private:
    QList<Transaction> m_transactions;
};

} // namespace pivra
