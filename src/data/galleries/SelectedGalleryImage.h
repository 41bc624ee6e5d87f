#pragma once

#include "data/api/BasePaginationResponse.h"
#include "data/galleries/GalleryImage.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace pivra {

// One image that a client selected in a photo-selection gallery.
struct SelectedGalleryImage
{
    std::optional<double> id; // id of the selection entry
    std::optional<QString> gallery;
    std::optional<QString> image; // id of the selected image
    std::optional<QString> selectedAt;
    GalleryImage imageDetails; // required: an entry without it fails the whole page

    static SelectedGalleryImage fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    static BasePaginationResponse<SelectedGalleryImage> fromPagination(const QJsonObject &json);
};

} // namespace pivra
