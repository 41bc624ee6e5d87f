/*
 * Converts one payment history entry between JSON and its record. As with plans, each key is read
 * strictly and the first failure throws, which also fails the page that holds the entry. Writing
 * mirrors the reading key by key, so a new field has to be added in both methods.
 */
#include "data/billing/Transaction.h"

#include "data/billing/BillingJson.h"

namespace pivra {

using namespace billingjson;

Transaction Transaction::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    Transaction t;
    t.id = r.requireString(QStringLiteral("id"));
    t.subscriptionId = r.requireString(QStringLiteral("subscription_id"));
    t.businessName = r.requireString(QStringLiteral("business_name"));
    // The amount must arrive as text: "250.00" is read as 250 and written back as "250.0", while
    // the JSON number 250 is refused.
    t.amount = requireDecimalText(r, QStringLiteral("amount"));
    t.type = transactionTypeFromString(r.requireString(QStringLiteral("type")));
    t.status = transactionStatusFromString(r.requireString(QStringLiteral("status")));
    t.paymentMethod = r.requireString(QStringLiteral("payment_method"));
    t.providerTransactionId = r.requireString(QStringLiteral("provider_transaction_id"));
    t.invoiceNumber = r.requireString(QStringLiteral("invoice_number"));
    t.description = r.requireString(QStringLiteral("description"));
    // The three dates are parsed here, unlike those of Subscription, so an unreadable one fails
    // the whole entry.
    t.transactionDate = requireDateTime(r, QStringLiteral("transaction_date"));
    t.createdAt = requireDateTime(r, QStringLiteral("created_at"));
    t.updatedAt = requireDateTime(r, QStringLiteral("updated_at"));
    return t;
}

QJsonObject Transaction::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("subscription_id"), subscriptionId);
    o.insert(QStringLiteral("business_name"), businessName);
    o.insert(QStringLiteral("amount"), decimalText(amount));
    // The enum type of the argument selects the toString() overload here and on the next line. A
    // member function of that name would hide both.
    o.insert(QStringLiteral("type"), toString(type));
    o.insert(QStringLiteral("status"), toString(status));
    o.insert(QStringLiteral("payment_method"), paymentMethod);
    o.insert(QStringLiteral("provider_transaction_id"), providerTransactionId);
    o.insert(QStringLiteral("invoice_number"), invoiceNumber);
    o.insert(QStringLiteral("description"), description);
    o.insert(QStringLiteral("transaction_date"), dateTimeText(transactionDate));
    o.insert(QStringLiteral("created_at"), dateTimeText(createdAt));
    o.insert(QStringLiteral("updated_at"), dateTimeText(updatedAt));
    return o;
}

} // namespace pivra
