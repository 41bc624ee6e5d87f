#pragma once

#include <QJsonObject>

#include <optional>

namespace pivra {

// Settings and counts of a photo-selection gallery. The service also sends "id", "gallery",
// "created_at" and "updated_at"; they are checked for their kind and not kept.
struct PhotoSelectionData
{
    std::optional<qint64> maxSelections;
    std::optional<qint64> selectedImagesCount;
    std::optional<bool> isLocked;
    std::optional<bool> autoLock; // locks itself after one selection is submitted

    static PhotoSelectionData fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

} // namespace pivra
