/*
 * Converts a plan between its JSON object and the typed record. Reading uses the strict readers,
 * so the first key that fails ends the decoding with an exception and no half-filled plan gets
 * out. Writing uses the same keys and turns the price and the dates back into text.
 */
#include "data/billing/Plan.h"

#include "data/billing/BillingJson.h"

namespace pivra {

using namespace billingjson;

Plan Plan::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    Plan p;
    p.id = r.requireString(QStringLiteral("id"));
    p.name = r.requireString(QStringLiteral("name"));
    p.description = r.requireString(QStringLiteral("description"));
    p.price = requireDecimalText(r, QStringLiteral("price"));
    // Two steps: the key must hold a string, and that text then selects the enum value.
    p.billingCycle = billingCycleFromString(r.requireString(QStringLiteral("billing_cycle")));
    // The limits are kept as sent, so -1 reaches the callers. They must test for it before
    // comparing: 3 events used against a limit of -1 is not over the limit.
    p.aiPhotoSharingLimit = r.requireInt(QStringLiteral("ai_photo_sharing_limit"));
    p.photoSelectionLimit = r.requireInt(QStringLiteral("photo_selection_limit"));
    p.digitalGalleryLimit = r.requireInt(QStringLiteral("digital_gallery_limit"));
    p.hasLogoWatermark = requireBool(r, QStringLiteral("has_logo_watermark"));
    p.hasUnlimitedPhotos = requireBool(r, QStringLiteral("has_unlimited_photos"));
    p.targetAudience = r.requireString(QStringLiteral("target_audience"));
    p.isActive = requireBool(r, QStringLiteral("is_active"));
    p.createdAt = requireDateTime(r, QStringLiteral("created_at"));
    p.updatedAt = requireDateTime(r, QStringLiteral("updated_at"));
    return p;
}

QJsonObject Plan::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("description"), description);
    // The number survives a round trip but its spelling may not: "1499.50" is read as 1499.5 and
    // written as "1499.5".
    o.insert(QStringLiteral("price"), decimalText(price));
    o.insert(QStringLiteral("billing_cycle"), toString(billingCycle));
    o.insert(QStringLiteral("ai_photo_sharing_limit"), aiPhotoSharingLimit);
    o.insert(QStringLiteral("photo_selection_limit"), photoSelectionLimit);
    o.insert(QStringLiteral("digital_gallery_limit"), digitalGalleryLimit);
    o.insert(QStringLiteral("has_logo_watermark"), hasLogoWatermark);
    o.insert(QStringLiteral("has_unlimited_photos"), hasUnlimitedPhotos);
    o.insert(QStringLiteral("target_audience"), targetAudience);
    o.insert(QStringLiteral("is_active"), isActive);
    o.insert(QStringLiteral("created_at"), dateTimeText(createdAt));
    o.insert(QStringLiteral("updated_at"), dateTimeText(updatedAt));
    return o;
}

} // namespace pivra
