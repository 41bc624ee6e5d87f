/*
 * Holds one page of a list and works out where the next one starts. A page is read from JSON by
 * fromJson() and can be copied into an existing one with update().
 */
#pragma once

#include "data/api/JsonReader.h"

#include <QList>

#include <functional>

namespace pivra {

// One page of a list: "count", "limit", "offset", "results".
template<class T>
struct BasePaginationResponse
{
    qint64 count = 0;
    qint64 limit = 10;
    qint64 offset = 0;
    QList<T> results;
    bool isLoading = false; // set by a list screen's controller while it fetches a page

    static BasePaginationResponse fromJson(const QJsonObject &json,
                                           const std::function<T(const QJsonObject &)> &itemFromJson)
    {
        const JsonReader r(json);
        // Without "results" the other fields are not read; the defaults apply, with limit 10.
        if (!r.has(QStringLiteral("results")))
            return empty();
        BasePaginationResponse page;
        page.count = r.integer(QStringLiteral("count"));
        page.limit = r.integer(QStringLiteral("limit"));
        page.offset = r.integer(QStringLiteral("offset"));
        page.results = r.list<T>(QStringLiteral("results"), itemFromJson);
        return page;
    }

    static BasePaginationResponse empty() { return BasePaginationResponse(); }

    // The offset stays put when a full step would pass count: with count 25 and limit 10, offset
    // 10 gives 20, and 20 stays 20.
    qint64 nextOffset() const { return count < offset + limit ? offset : offset + limit; }

    void addAll(const QList<T> &items)
    {
        results.append(items);
        count += items.size();
        offset += items.size();
    }

    // Leaves isLoading alone, which a plain assignment would overwrite.
    void update(const BasePaginationResponse &other)
    {
        count = other.count;
        limit = other.limit;
        offset = other.offset;
        results = other.results;
    }
};

} // namespace pivra
