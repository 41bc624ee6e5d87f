#pragma once

#include <QJsonObject>
#include <QString>

namespace pivra {

// The body of an upload-URL request: {"filename": ..., "gallery_id": ...}.
struct GalleryUploadUrlRequest
{
    QString filename;  // the name of the studio's file (last path component)
    QString galleryId; // the target gallery

    QJsonObject toJson() const;
};

// The answer to an upload-URL request.
struct GalleryUploadSignedUrl
{
    QString tempImageId; // passed to the verification call
    QString uploadUrl;   // absolute, pre-signed address for the PUT of the bytes

    static GalleryUploadSignedUrl fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

// The answer to the verification call; the program does not act on it.
struct GalleryUploadStatus
{
    bool processingStarted = false;

    static GalleryUploadStatus fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

} // namespace pivra
