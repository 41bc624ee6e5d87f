/*
 * Converts the dashboard between JSON and typed records. Dashboard::fromJson() hands each nested
 * object to that record's own fromJson(), and toJson() walks the same tree back. The two
 * directions share their key names as separate literals, so a renamed key must be changed in both.
 * An absent record and an absent field are written differently: the record's key is left out,
 * while the keys inside a present record are written.
 */
#include "data/dashboard/Dashboard.h"

#include "data/api/JsonReader.h"

#include <QJsonArray>

namespace pivra {

DashboardBusiness DashboardBusiness::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    DashboardBusiness b;
    b.id = r.optString(QStringLiteral("id"));
    b.name = r.optString(QStringLiteral("name"));
    // An absent logo becomes an explicit null, so later code has one "no logo" value to deal with
    // besides the received ones.
    if (r.has(QStringLiteral("logo")))
        b.logo = r.value(QStringLiteral("logo"));
    else
        b.logo = QJsonValue(QJsonValue::Null);
    b.memberCount = r.optDouble(QStringLiteral("member_count"));
    return b;
}

QJsonObject DashboardBusiness::toJson() const
{
    // The logo is a raw QJsonValue that may have been set to undefined, and QJsonObject drops a
    // key given an undefined value. Writing null instead keeps "logo" in the output.
    return {{QStringLiteral("id"), toJsonValue(id)},
            {QStringLiteral("name"), toJsonValue(name)},
            {QStringLiteral("logo"), logo.isUndefined() ? QJsonValue(QJsonValue::Null) : logo},
            {QStringLiteral("member_count"), toJsonValue(memberCount)}};
}

EventStats EventStats::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    EventStats s;
    // The counters are optional, which keeps "no number" apart from a counted 0.
    s.totalEvents = r.optDouble(QStringLiteral("total_events"));
    s.upcomingEvents = r.optDouble(QStringLiteral("upcoming_events"));
    s.recentEvents = r.optDouble(QStringLiteral("recent_events"));
    s.completedEvents = r.optDouble(QStringLiteral("completed_events"));
    return s;
}

QJsonObject EventStats::toJson() const
{
    return {{QStringLiteral("total_events"), toJsonValue(totalEvents)},
            {QStringLiteral("upcoming_events"), toJsonValue(upcomingEvents)},
            {QStringLiteral("recent_events"), toJsonValue(recentEvents)},
            {QStringLiteral("completed_events"), toJsonValue(completedEvents)}};
}

GalleryStats GalleryStats::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    GalleryStats s;
    s.totalGalleries = r.optDouble(QStringLiteral("total_galleries"));
    s.totalPhotos = r.optDouble(QStringLiteral("total_photos"));
    s.aiGalleries = r.optDouble(QStringLiteral("ai_galleries"));
    s.selectionGalleries = r.optDouble(QStringLiteral("selection_galleries"));
    s.publishedGalleries = r.optDouble(QStringLiteral("published_galleries"));
    return s;
}

QJsonObject GalleryStats::toJson() const
{
    return {{QStringLiteral("total_galleries"), toJsonValue(totalGalleries)},
            {QStringLiteral("total_photos"), toJsonValue(totalPhotos)},
            {QStringLiteral("ai_galleries"), toJsonValue(aiGalleries)},
            {QStringLiteral("selection_galleries"), toJsonValue(selectionGalleries)},
            {QStringLiteral("published_galleries"), toJsonValue(publishedGalleries)}};
}

Dashboard Dashboard::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    Dashboard d;
    d.business = r.optRecord(QStringLiteral("business"), &DashboardBusiness::fromJson);
    d.eventStats = r.optRecord(QStringLiteral("event_stats"), &EventStats::fromJson);
    d.galleryStats = r.optRecord(QStringLiteral("gallery_stats"), &GalleryStats::fromJson);
    d.subscription = r.optRecord(QStringLiteral("subscription"), &Subscription::fromJson);
    // The key "recent_events" occurs at two levels: here it is a list of projects, while inside
    // "event_stats" it is a number.
    d.recentEvents = r.list(QStringLiteral("recent_events"), &Project::fromJson);
    return d;
}

QJsonObject Dashboard::toJson() const
{
    QJsonObject o;
    if (business)
        o.insert(QStringLiteral("business"), business->toJson());
    if (eventStats)
        o.insert(QStringLiteral("event_stats"), eventStats->toJson());
    if (galleryStats)
        o.insert(QStringLiteral("gallery_stats"), galleryStats->toJson());
    if (subscription)
        o.insert(QStringLiteral("subscription"), subscription->toJson());
    // With no projects this stays an empty array. A dashboard that holds only event statistics
    // therefore gives "event_stats" and "recent_events": [], and no other key.
    QJsonArray events;
    for (const Project &project : recentEvents)
        events.append(project.toJson());
    o.insert(QStringLiteral("recent_events"), events);
    return o;
}

} // namespace pivra
