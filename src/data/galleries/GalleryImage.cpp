/*
 * Maps gallery images and their stored sizes to and from JSON. GalleryImage::fromJson() reads its
 * own fields and hands each of the four size objects to Image::fromJson(); toJson() reverses this,
 * and fromPagination() applies the same reader to a page of images. The keys are repeated in both
 * directions and must stay in step.
 */
#include "data/galleries/GalleryImage.h"

#include "data/api/JsonReader.h"

namespace pivra {
namespace {

// Writes a missing size as null rather than leaving it out, so the four size keys are present in
// the output whichever sizes exist.
QJsonValue sizeToJson(const std::optional<Image> &image)
{
    return image ? QJsonValue(image->toJson()) : QJsonValue(QJsonValue::Null);
}

} // namespace

Image Image::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    Image image;
    image.url = r.optString(QStringLiteral("url"));
    image.width = r.optDouble(QStringLiteral("width"));
    image.height = r.optDouble(QStringLiteral("height"));
    image.size = r.optDouble(QStringLiteral("size"));
    image.mimeType = r.optString(QStringLiteral("mime_type"));
    return image;
}

QJsonObject Image::toJson() const
{
    return {{QStringLiteral("url"), toJsonValue(url)},
            {QStringLiteral("width"), toJsonValue(width)},
            {QStringLiteral("height"), toJsonValue(height)},
            {QStringLiteral("size"), toJsonValue(size)},
            {QStringLiteral("mime_type"), toJsonValue(mimeType)}};
}

GalleryImage GalleryImage::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    GalleryImage image;
    image.id = r.optString(QStringLiteral("id"));
    image.gallery = r.optString(QStringLiteral("gallery"));
    image.fileName = r.optString(QStringLiteral("file_name"));
    // The time is kept in whatever JSON form it came, and an absent one becomes null, which
    // toJson() can write back unchanged under its key.
    image.uploadedTime = r.has(QStringLiteral("uploaded_time"))
                             ? r.value(QStringLiteral("uploaded_time"))
                             : QJsonValue(QJsonValue::Null);
    image.totalSize = r.optDouble(QStringLiteral("total_size"));
    // The sizes are read independently: an image with only "small" and "raw_image" is still built,
    // with medium and large left empty.
    image.small = r.optRecord(QStringLiteral("small"), &Image::fromJson);
    image.medium = r.optRecord(QStringLiteral("medium"), &Image::fromJson);
    image.large = r.optRecord(QStringLiteral("large"), &Image::fromJson);
    image.rawImage = r.optRecord(QStringLiteral("raw_image"), &Image::fromJson);
    return image;
}

QJsonObject GalleryImage::toJson() const
{
    return {{QStringLiteral("id"), toJsonValue(id)},
            {QStringLiteral("gallery"), toJsonValue(gallery)},
            {QStringLiteral("file_name"), toJsonValue(fileName)},
            {QStringLiteral("uploaded_time"), uploadedTime},
            {QStringLiteral("total_size"), toJsonValue(totalSize)},
            {QStringLiteral("small"), sizeToJson(small)},
            {QStringLiteral("medium"), sizeToJson(medium)},
            {QStringLiteral("large"), sizeToJson(large)},
            {QStringLiteral("raw_image"), sizeToJson(rawImage)}};
}

BasePaginationResponse<GalleryImage> GalleryImage::fromPagination(const QJsonObject &json)
{
    // The paging fields are left to BasePaginationResponse; only the reader for a single image is
    // supplied here.
    return BasePaginationResponse<GalleryImage>::fromJson(json, &GalleryImage::fromJson);
}

} // namespace pivra
