#pragma once

#include "data/api/BasePaginationResponse.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace pivra {

// One stored size of a gallery image.
struct Image
{
    std::optional<QString> url;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> size;
    std::optional<QString> mimeType;

    static Image fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

// One image of a gallery, as the service lists it.
struct GalleryImage
{
    std::optional<QString> id;
    std::optional<QString> gallery;
    // The name of the studio's file, also when a down-scaled copy was sent; find-and-copy
    // matches on it.
    std::optional<QString> fileName;
    QJsonValue uploadedTime; // any value, as received (null when absent)
    std::optional<double> totalSize;
    std::optional<Image> small;    // thumbnail, shown in the image grids
    std::optional<Image> medium;   // not displayed
    std::optional<Image> large;    // shown by the full-screen viewer
    std::optional<Image> rawImage; // the full-size file

    static GalleryImage fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    static BasePaginationResponse<GalleryImage> fromPagination(const QJsonObject &json);
};

} // namespace pivra
