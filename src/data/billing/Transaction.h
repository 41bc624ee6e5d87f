#pragma once

#include "data/billing/BillingEnums.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace pivra {

// One entry of the payment history. Every key is required.
struct Transaction
{
    QString id;
    QString subscriptionId;
    QString businessName;
    double amount = 0; // rupees; travels as decimal text
    TransactionType type = TransactionType::payment;
    TransactionStatus status = TransactionStatus::pending;
    QString paymentMethod;
    QString providerTransactionId; // the payment provider's own identifier
    QString invoiceNumber;
    QString description;
    QDateTime transactionDate;
    QDateTime createdAt;
    QDateTime updatedAt;

    static Transaction fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

} // namespace pivra
