/*
 * Converts a gallery folder between the service's JSON and a struct of optional fields, and maps
 * its wire number to a kind. Pages of folders go through the same single-folder parser.
 */
#include "data/projects/Gallery.h"

#include "data/api/JsonReader.h"

namespace pivra {

GalleryTypes galleryTypeFromNumber(std::optional<double> number)
{
    // An empty optional equals no number, so an absent type fails both tests and needs no check of
    // its own.
    if (number == 3.0)
        return GalleryTypes::aiGallery;
    if (number == 2.0)
        return GalleryTypes::photoSelectionGallery;
    return GalleryTypes::digitalGallery;
}

Gallery Gallery::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    Gallery g;
    g.id = r.optString(QStringLiteral("id"));
    g.event = r.optString(QStringLiteral("event"));
    g.name = r.optString(QStringLiteral("name"));
    g.type = r.optDouble(QStringLiteral("type"));
    g.isPublished = r.optBool(QStringLiteral("is_published"));
    g.enableWatermark = r.optBool(QStringLiteral("enable_watermark"));
    g.uploadOriginal = r.optBool(QStringLiteral("upload_original"));
    g.createdAt = r.optString(QStringLiteral("created_at"));
    // Sent by the service but not kept; it must still have the right kind.
    (void)r.optInt(QStringLiteral("image_count"));
    return g;
}

// Not the inverse of fromJson: that reads the project id from "event", and the watermark and
// original-upload flags are not written here.
QJsonObject Gallery::toJson() const
{
    return {{QStringLiteral("id"), toJsonValue(id)},
            {QStringLiteral("event_id"), toJsonValue(event)},
            {QStringLiteral("name"), toJsonValue(name)},
            {QStringLiteral("type"), toJsonValue(type)},
            {QStringLiteral("is_published"), toJsonValue(isPublished)},
            {QStringLiteral("created_at"), toJsonValue(createdAt)}};
}

BasePaginationResponse<Gallery> Gallery::fromPagination(const QJsonObject &json)
{
    return BasePaginationResponse<Gallery>::fromJson(json, &Gallery::fromJson);
}

} // namespace pivra
