#pragma once

#include "data/api/BasePaginationResponse.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

namespace pivra {

// The kinds of gallery folder. The number is what the service stores in a folder's "type", what
// a create-folder request sends and what the gallery route receives as its "type" parameter.
enum class GalleryTypes
{
    digitalGallery = 1,
    photoSelectionGallery = 2,
    aiGallery = 3,
};

// The wire number of a kind.
constexpr int galleryTypeNumber(GalleryTypes type)
{
    return int(type);
}

// A wire number back to a kind: 3 is AI delivery, 2 photo selection, anything else (1, 0,
// absent, unknown) a digital gallery.
GalleryTypes galleryTypeFromNumber(std::optional<double> number);

// One folder of a project.
struct Gallery
{
    std::optional<QString> id;
    std::optional<QString> event; // id of the owning project
    std::optional<QString> name;
    std::optional<double> type; // wire number of the kind, see GalleryTypes
    std::optional<bool> isPublished;
    std::optional<bool> enableWatermark;
    std::optional<bool> uploadOriginal;
    std::optional<QString> createdAt;

    GalleryTypes kind() const { return galleryTypeFromNumber(type); }

    static Gallery fromJson(const QJsonObject &json);
    // Writes "event_id" for the owning project (the service reads it under that name).
    QJsonObject toJson() const;
    static BasePaginationResponse<Gallery> fromPagination(const QJsonObject &json);
};

} // namespace pivra

Q_DECLARE_METATYPE(pivra::Gallery)
