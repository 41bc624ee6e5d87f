#pragma once

#include "core/Error.h"

#include <QString>

#include <optional>

namespace pivra {

// A text that names none of an enumeration's values.
class UnknownBillingValue : public Error
{
public:
    using Error::Error;
};

enum class BillingCycle
{
    monthly,
    yearly,
    oneTime
};
enum class TransactionType
{
    payment,
    refund,
    credit
};
enum class TransactionStatus
{
    pending,
    successful,
    failed,
    refunded
};
enum class SubscriptionStatus
{
    active,
    canceled,
    expired,
    pending,
    trialing
};

// Wire texts; the match is exact, case included. An unknown text throws UnknownBillingValue
// ("Unknown BillingCycle value: Monthly"), which fails the whole record.
BillingCycle billingCycleFromString(const QString &text);
TransactionType transactionTypeFromString(const QString &text);
TransactionStatus transactionStatusFromString(const QString &text);
QString toString(BillingCycle cycle);
QString toString(TransactionType type);
QString toString(TransactionStatus status);

// A subscription's status stays text in its record and is read only for display. Unlike the
// other enumerations an unknown or missing status does not fail anything: it is simply none of
// the known ones, so a screen never mistakes it for an active subscription.
std::optional<SubscriptionStatus> subscriptionStatusFromString(const std::optional<QString> &text);

} // namespace pivra
