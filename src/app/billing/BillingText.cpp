/*
 * Turns billing values into the text the screens show: amounts, plan prices, dates, limits, short
 * ids and usage percentages. The functions keep no state of their own, so the same input gives the
 * same text. Date functions share one step that settles the zone first, and transaction dates then
 * go through a fixed US English locale.
 */
#include "app/billing/BillingText.h"

#include "data/billing/BillingJson.h"

#include <QLocale>

#include <algorithm>

namespace pivra::BillingText {

namespace {
const QLocale &usEnglish()
{
    // Built on the first call and reused. Fixing the locale keeps month names and AM/PM in English
    // whatever language the system runs in.
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// A date-time decoded with a zone (Z or an offset) is shown in UTC; one without, as written.
QDateTime asDecoded(const QDateTime &dateTime)
{
    // The calendar day can move here: "2025-03-07T23:30:00-05:00" becomes 04:30 UTC on 8 March and
    // is shown as 3/8/2025.
    return dateTime.timeSpec() == Qt::LocalTime ? dateTime : dateTime.toUTC();
}
} // namespace

QString amount(double value)
{
    return QStringLiteral("₹") + QString::number(value, 'f', 2);
}

QString price(double value)
{
    return QStringLiteral("₹") + billingjson::decimalText(value);
}

QString period(BillingCycle cycle)
{
    switch (cycle) {
    case BillingCycle::monthly:
        return QStringLiteral("month");
    case BillingCycle::yearly:
        return QStringLiteral("year");
    case BillingCycle::oneTime:
        return QStringLiteral("one-time");
    }
    return {};
}

QString transactionDate(const QDateTime &dateTime)
{
    return usEnglish().toString(asDecoded(dateTime), QStringLiteral("MMM dd, yyyy"));
}

QString transactionTime(const QDateTime &dateTime)
{
    return usEnglish().toString(asDecoded(dateTime), QStringLiteral("hh:mm AP"));
}

QString subscriptionDate(const std::optional<QString> &timestamp)
{
    const QString none = QStringLiteral("--/--/--");
    if (!timestamp || timestamp->isEmpty())
        return none;
    QDateTime dateTime = QDateTime::fromString(*timestamp, Qt::ISODateWithMs);
    if (!dateTime.isValid())
        dateTime = QDateTime::fromString(*timestamp, Qt::ISODate);
    if (!dateTime.isValid()) {
        // A plain date ("2025-03-07") is a timestamp at midnight.
        const QDate date = QDate::fromString(*timestamp, Qt::ISODate);
        if (!date.isValid())
            return none;
        dateTime = date.startOfDay();
    }
    const QDate date = asDecoded(dateTime).date();
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year());
}

QString subscriptionLimit(qint64 limit)
{
    // Zero reads "Unlimited" here but "Not available" in planLimit, so the two are not
    // interchangeable.
    return limit > 0 ? QString::number(limit) : QStringLiteral("Unlimited");
}

QString planLimit(qint64 limit)
{
    if (limit == 0)
        return QStringLiteral("Not available");
    if (limit == -1)
        return QStringLiteral("Unlimited");
    return QString::number(limit) + QStringLiteral(" events");
}

QString shortId(const QString &id)
{
    return id.left(8);
}

bool isPopularPlan(const QString &name)
{
    return name.toLower().contains(QStringLiteral("pro"));
}

double clampedPercentage(qint64 used, qint64 limit)
{
    if (limit <= 0)
        return 0;
    // Converting before dividing keeps the fraction: 8 of 10 gives 80, where integer division
    // would give 0. 12 of 10 comes to 120 and is cut to 100.
    return std::clamp(double(used) / double(limit) * 100.0, 0.0, 100.0);
}

} // namespace pivra::BillingText
