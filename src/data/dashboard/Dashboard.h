#pragma once

#include "data/billing/Subscription.h"
#include "data/projects/Project.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace pivra {

// The reduced business record inside the dashboard.
struct DashboardBusiness
{
    std::optional<QString> id;
    std::optional<QString> name;
    QJsonValue logo; // any value; an image address when it is text
    std::optional<double> memberCount;

    static DashboardBusiness fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct EventStats
{
    std::optional<double> totalEvents;
    std::optional<double> upcomingEvents;
    std::optional<double> recentEvents;
    std::optional<double> completedEvents;

    static EventStats fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct GalleryStats
{
    std::optional<double> totalGalleries;
    std::optional<double> totalPhotos;
    std::optional<double> aiGalleries;
    std::optional<double> selectionGalleries;
    std::optional<double> publishedGalleries;

    static GalleryStats fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

// The overview of the signed-in business: who it is, its counters, its subscription and its
// most recent projects.
struct Dashboard
{
    std::optional<DashboardBusiness> business;
    std::optional<EventStats> eventStats;
    std::optional<GalleryStats> galleryStats;
    std::optional<Subscription> subscription;
    QList<Project> recentEvents;

    static Dashboard fromJson(const QJsonObject &json);
    // Each present record under its key; "recent_events" always.
    QJsonObject toJson() const;
};

} // namespace pivra
