/*
 * Parses and writes one entry of a client's selection, and parses whole pages of them.
 * fromPagination() gives fromJson() to the generic page parser, which applies it to the entries;
 * the nested image is left to GalleryImage in both directions.
 */
#include "data/galleries/SelectedGalleryImage.h"

#include "data/api/JsonReader.h"

namespace pivra {

SelectedGalleryImage SelectedGalleryImage::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    SelectedGalleryImage entry;
    entry.id = r.optDouble(QStringLiteral("id"));
    entry.gallery = r.optString(QStringLiteral("gallery"));
    entry.image = r.optString(QStringLiteral("image"));
    entry.selectedAt = r.optString(QStringLiteral("selected_at"));
    const auto details = r.optObject(QStringLiteral("image_details"));
    // The entry's own fields are optional, but the image record is not: without it there is
    // nothing to build imageDetails from, so the parse stops with an exception instead of
    // returning a half-filled entry.
    if (!details)
        throw JsonTypeError(QStringLiteral("\"image_details\" is missing"));
    entry.imageDetails = GalleryImage::fromJson(*details);
    return entry;
}

QJsonObject SelectedGalleryImage::toJson() const
{
    return {{QStringLiteral("id"), toJsonValue(id)},
            {QStringLiteral("gallery"), toJsonValue(gallery)},
            {QStringLiteral("image"), toJsonValue(image)},
            {QStringLiteral("selected_at"), toJsonValue(selectedAt)},
            {QStringLiteral("image_details"), imageDetails.toJson()}};
}

BasePaginationResponse<SelectedGalleryImage>
SelectedGalleryImage::fromPagination(const QJsonObject &json)
{
    return BasePaginationResponse<SelectedGalleryImage>::fromJson(json,
                                                                  &SelectedGalleryImage::fromJson);
}

} // namespace pivra
