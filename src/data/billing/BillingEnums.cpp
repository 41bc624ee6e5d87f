/*
 * Translates billing enumerations to and from their wire texts through one constant table per
 * enumeration. Parsing and naming search the same table, so the two directions cannot disagree.
 * Three enumerations throw on unknown text, while the subscription status yields nothing instead.
 */
#include "data/billing/BillingEnums.h"

#include <array>
#include <utility>

namespace pivra {

namespace {

// N must equal the number of rows: a spare row would be zero-filled, pairing the first enumerator
// with a null name.
template <class E, std::size_t N> using Names = std::array<std::pair<E, const char *>, N>;

// The wire text may differ from the enumerator, as "one_time" does from oneTime, so neither can be
// derived from the other.
constexpr Names<BillingCycle, 3> billingCycles{{{BillingCycle::monthly, "monthly"},
                                                {BillingCycle::yearly, "yearly"},
                                                {BillingCycle::oneTime, "one_time"}}};
constexpr Names<TransactionType, 3> transactionTypes{{{TransactionType::payment, "payment"},
                                                      {TransactionType::refund, "refund"},
                                                      {TransactionType::credit, "credit"}}};
constexpr Names<TransactionStatus, 4> transactionStatuses{
    {{TransactionStatus::pending, "pending"},
     {TransactionStatus::successful, "successful"},
     {TransactionStatus::failed, "failed"},
     {TransactionStatus::refunded, "refunded"}}};
// Spelling matters: "canceled" matches, "cancelled" does not.
constexpr Names<SubscriptionStatus, 5> subscriptionStatuses{
    {{SubscriptionStatus::active, "active"},
     {SubscriptionStatus::canceled, "canceled"},
     {SubscriptionStatus::expired, "expired"},
     {SubscriptionStatus::pending, "pending"},
     {SubscriptionStatus::trialing, "trialing"}}};

template <class E, std::size_t N>
std::optional<E> find(const Names<E, N> &names, const QString &text)
{
    for (const auto &[value, name] : names) {
        if (text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

template <class E, std::size_t N>
E parse(const Names<E, N> &names, const QString &text, const char *enumName)
{
    if (const auto value = find(names, text))
        return *value;
    // Both texts go in through a single arg() call, so a "%1" inside the received text is shown as
    // it is and not replaced.
    throw UnknownBillingValue(
        QStringLiteral("Unknown %1 value: %2").arg(QLatin1String(enumName), text));
}

template <class E, std::size_t N> QString nameOf(const Names<E, N> &names, E value)
{
    for (const auto &[candidate, name] : names) {
        if (candidate == value)
            return QString::fromLatin1(name);
    }
    // Reached by a value without a row. A new enumerator therefore needs its row too, or it turns
    // into empty text here and its wire text is refused by parse().
    return {};
}

} // namespace

BillingCycle billingCycleFromString(const QString &text)
{
    return parse(billingCycles, text, "BillingCycle");
}

TransactionType transactionTypeFromString(const QString &text)
{
    return parse(transactionTypes, text, "TransactionType");
}

TransactionStatus transactionStatusFromString(const QString &text)
{
    return parse(transactionStatuses, text, "TransactionStatus");
}

QString toString(BillingCycle cycle)
{
    return nameOf(billingCycles, cycle);
}

QString toString(TransactionType type)
{
    return nameOf(transactionTypes, type);
}

QString toString(TransactionStatus status)
{
    return nameOf(transactionStatuses, status);
}

// Missing and unknown text give the same empty result, so a caller that must tell them apart has
// to look at the text itself.
std::optional<SubscriptionStatus> subscriptionStatusFromString(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return find(subscriptionStatuses, *text);
}

} // namespace pivra
