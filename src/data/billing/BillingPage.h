#pragma once

#include "data/api/JsonReader.h"
#include "data/billing/Plan.h"
#include "data/billing/Transaction.h"

#include <QJsonArray>
#include <QList>

#include <optional>

namespace pivra {

// One page of a billing list: the total on the service, the addresses of the neighbouring
// pages, and this page's items. "count" and "results" are required; one element that does not
// decode fails the whole page.
template <class T> struct BillingPage
{
    qint64 count = 0;
    std::optional<QString> next;
    std::optional<QString> previous;
    QList<T> results;

    static BillingPage fromJson(const QJsonObject &json)
    {
        const JsonReader r(json);
        BillingPage page;
        page.count = r.requireInt(QStringLiteral("count"));
        page.next = r.optString(QStringLiteral("next"));
        page.previous = r.optString(QStringLiteral("previous"));
        if (!r.has(QStringLiteral("results")))
            throw JsonTypeError(QStringLiteral("\"results\" is missing"));
        page.results = r.list<T>(QStringLiteral("results"), &T::fromJson);
        return page;
    }

    QJsonObject toJson() const
    {
        QJsonArray items;
        for (const T &item : results)
            items.append(item.toJson());
        QJsonObject o;
        o.insert(QStringLiteral("count"), count);
        o.insert(QStringLiteral("next"), toJsonValue(next));
        o.insert(QStringLiteral("previous"), toJsonValue(previous));
        o.insert(QStringLiteral("results"), items);
        return o;
    }
};

using PaginatedPlanList = BillingPage<Plan>;
using PaginatedTransactionList = BillingPage<Transaction>;

} // namespace pivra
