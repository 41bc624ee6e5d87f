/*
 * Converts the subscription summary between JSON and its record, leniently: a missing or null key
 * does not fail the decoding. An absent text stays an empty optional, while an absent flag or
 * number becomes false or 0. Writing puts out the full set of keys, so a key that was missing on
 * input is present on output.
 */
#include "data/billing/Subscription.h"

#include "data/api/JsonReader.h"

namespace pivra {

// Even an empty object decodes: it gives eight empty texts, six false flags and six zeros. A
// successful decode therefore does not prove that there is a subscription; look at the fields for
// that.
Subscription Subscription::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    Subscription s;
    s.businessId = r.optString(QStringLiteral("business_id"));
    s.businessName = r.optString(QStringLiteral("business_name"));
    s.subscriptionId = r.optString(QStringLiteral("subscription_id"));
    s.planName = r.optString(QStringLiteral("plan_name"));
    s.planId = r.optString(QStringLiteral("plan_id"));
    s.status = r.optString(QStringLiteral("status"));
    // The dates stay text and are not parsed, so a malformed date does not fail here and has to be
    // handled where it is used.
    s.startDate = r.optString(QStringLiteral("start_date"));
    s.endDate = r.optString(QStringLiteral("end_date"));
    s.isActive = r.boolean(QStringLiteral("is_active"));
    // A missing limit reads as 0, the same as a limit of 0 sent by the service; the two cannot be
    // told apart afterwards.
    s.aiPhotoSharingLimit = r.integer(QStringLiteral("ai_photo_sharing_limit"));
    s.photoSelectionLimit = r.integer(QStringLiteral("photo_selection_limit"));
    s.digitalGalleryLimit = r.integer(QStringLiteral("digital_gallery_limit"));
    s.hasLogoWatermark = r.boolean(QStringLiteral("has_logo_watermark"));
    s.hasUnlimitedPhotos = r.boolean(QStringLiteral("has_unlimited_photos"));
    s.aiPhotoSharingUsed = r.integer(QStringLiteral("ai_photo_sharing_used"));
    s.photoSelectionUsed = r.integer(QStringLiteral("photo_selection_used"));
    s.digitalGalleryUsed = r.integer(QStringLiteral("digital_gallery_used"));
    // Availability is taken from the service and not worked out from limit and use, so changing a
    // used count in the record does not update these flags.
    s.aiPhotoSharingAvailable = r.boolean(QStringLiteral("ai_photo_sharing_available"));
    s.photoSelectionAvailable = r.boolean(QStringLiteral("photo_selection_available"));
    s.digitalGalleryAvailable = r.boolean(QStringLiteral("digital_gallery_available"));
    return s;
}

QJsonObject Subscription::toJson() const
{
    QJsonObject o;
    // toJsonValue() turns an empty optional into null, which keeps the key in the object.
    o.insert(QStringLiteral("business_id"), toJsonValue(businessId));
    o.insert(QStringLiteral("subscription_id"), toJsonValue(subscriptionId));
    o.insert(QStringLiteral("business_name"), toJsonValue(businessName));
    o.insert(QStringLiteral("plan_name"), toJsonValue(planName));
    o.insert(QStringLiteral("plan_id"), toJsonValue(planId));
    o.insert(QStringLiteral("status"), toJsonValue(status));
    o.insert(QStringLiteral("start_date"), toJsonValue(startDate));
    o.insert(QStringLiteral("end_date"), toJsonValue(endDate));
    o.insert(QStringLiteral("is_active"), isActive);
    o.insert(QStringLiteral("ai_photo_sharing_limit"), aiPhotoSharingLimit);
    o.insert(QStringLiteral("photo_selection_limit"), photoSelectionLimit);
    o.insert(QStringLiteral("digital_gallery_limit"), digitalGalleryLimit);
    o.insert(QStringLiteral("has_logo_watermark"), hasLogoWatermark);
    o.insert(QStringLiteral("has_unlimited_photos"), hasUnlimitedPhotos);
    o.insert(QStringLiteral("ai_photo_sharing_used"), aiPhotoSharingUsed);
    o.insert(QStringLiteral("photo_selection_used"), photoSelectionUsed);
    o.insert(QStringLiteral("digital_gallery_used"), digitalGalleryUsed);
    o.insert(QStringLiteral("ai_photo_sharing_available"), aiPhotoSharingAvailable);
    o.insert(QStringLiteral("photo_selection_available"), photoSelectionAvailable);
    o.insert(QStringLiteral("digital_gallery_available"), digitalGalleryAvailable);
    return o;
}

} // namespace pivra
