/*
 * Converts the messages of a gallery upload: the request for an upload address, the answer with a
 * temporary image id and that address, and the processing state.
 */
#include "data/galleries/GalleryUpload.h"

#include "data/api/JsonReader.h"

namespace pivra {

QJsonObject GalleryUploadUrlRequest::toJson() const
{
    // The keys differ from those of GalleryImage, which uses "file_name" and "gallery" for its own
    // fields.
    return {{QStringLiteral("filename"), filename}, {QStringLiteral("gallery_id"), galleryId}};
}

GalleryUploadSignedUrl GalleryUploadSignedUrl::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    GalleryUploadSignedUrl answer;
    // This id and the address are plain values, so toJson() writes them without the toJsonValue()
    // step that optional fields need.
    answer.tempImageId = r.string(QStringLiteral("temp_image_id"));
    answer.uploadUrl = r.string(QStringLiteral("upload_url"));
    return answer;
}

QJsonObject GalleryUploadSignedUrl::toJson() const
{
    return {{QStringLiteral("temp_image_id"), tempImageId},
            {QStringLiteral("upload_url"), uploadUrl}};
}

GalleryUploadStatus GalleryUploadStatus::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    GalleryUploadStatus status;
    status.processingStarted = r.boolean(QStringLiteral("processing_started"));
    return status;
}

QJsonObject GalleryUploadStatus::toJson() const
{
    return {{QStringLiteral("processing_started"), processingStarted}};
}

} // namespace pivra
