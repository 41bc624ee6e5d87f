#pragma once

#include "data/billing/BillingEnums.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace pivra {

// How the billing screens write amounts, dates, limits and usage, kept apart from the screens
// so each rule can be checked without a window.
namespace BillingText {

// "₹" and exactly two decimals: 1499.5 -> "₹1499.50".
QString amount(double value);
// A plan's price as the shortest decimal text, always with a decimal point: "₹999.0".
QString price(double value);
// "month", "year" or "one-time".
QString period(BillingCycle cycle);
// "Mar 07, 2025" and "02:05 PM" in US English, in the zone the date-time was decoded in.
QString transactionDate(const QDateTime &dateTime);
QString transactionTime(const QDateTime &dateTime);
// An ISO 8601 timestamp as month/day/year without leading zeros (3/7/2025); a zoned timestamp
// in UTC, one without a zone as written. "--/--/--" when missing, empty or unreadable.
QString subscriptionDate(const std::optional<QString> &timestamp);
// A subscription limit: the number when above 0, otherwise "Unlimited".
QString subscriptionLimit(qint64 limit);
// A plan limit: 0 "Not available", -1 "Unlimited", otherwise "5 events".
QString planLimit(qint64 limit);
// The first eight characters of an identifier.
QString shortId(const QString &id);
// A plan whose name contains "pro" in any case is marked popular.
bool isPopularPlan(const QString &name);

// used / limit as a percentage, clamped to 0..100; 0 when the limit is 0 or less.
double clampedPercentage(qint64 used, qint64 limit);

} // namespace BillingText

} // namespace pivra
