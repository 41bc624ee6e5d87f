#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace pivra {

// The summary of the studio's current subscription: plan, limits and what has been used.
// Every key may be missing; a missing or null key takes the default below.
struct Subscription
{
    std::optional<QString> businessId;
    std::optional<QString> businessName;
    std::optional<QString> subscriptionId;
    std::optional<QString> planName;
    std::optional<QString> planId; // compared with a plan's id
    // "active", "canceled", "expired", "pending" or "trialing"; kept as the service sends it.
    std::optional<QString> status;
    std::optional<QString> startDate; // ISO 8601
    std::optional<QString> endDate;   // ISO 8601
    bool isActive = false;
    // Events allowed with each feature; -1 means unlimited.
    qint64 aiPhotoSharingLimit = 0;
    qint64 photoSelectionLimit = 0;
    qint64 digitalGalleryLimit = 0;
    bool hasLogoWatermark = false;
    bool hasUnlimitedPhotos = false;
    // Events used so far.
    qint64 aiPhotoSharingUsed = 0;
    qint64 photoSelectionUsed = 0;
    qint64 digitalGalleryUsed = 0;
    bool aiPhotoSharingAvailable = false;
    bool photoSelectionAvailable = false;
    bool digitalGalleryAvailable = false;

    static Subscription fromJson(const QJsonObject &json);
    // All twenty keys; absent texts as null.
    QJsonObject toJson() const;
};

} // namespace pivra
