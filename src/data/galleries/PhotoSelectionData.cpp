/*
 * Converts the settings of a photo-selection gallery between JSON and a record of optional values;
 * only the four kept fields make the round trip.
 */
#include "data/galleries/PhotoSelectionData.h"

#include "data/api/JsonReader.h"

namespace pivra {

PhotoSelectionData PhotoSelectionData::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    // Read and discarded, but a value of the wrong kind still fails the record.
    (void)r.optString(QStringLiteral("id"));
    (void)r.optString(QStringLiteral("gallery"));
    (void)r.optString(QStringLiteral("created_at"));
    (void)r.optString(QStringLiteral("updated_at"));
    // Reached only once the four discarded keys have passed their kind checks, so a bad
    // "created_at" fails the record before a setting is read.
    PhotoSelectionData data;
    data.maxSelections = r.optInt(QStringLiteral("max_selections"));
    data.selectedImagesCount = r.optInt(QStringLiteral("selected_images_count"));
    data.isLocked = r.optBool(QStringLiteral("is_locked"));
    data.autoLock = r.optBool(QStringLiteral("auto_lock"));
    return data;
}

QJsonObject PhotoSelectionData::toJson() const
{
    // The discarded keys are not written, so this output is narrower than the object that
    // fromJson() accepts.
    return {{QStringLiteral("max_selections"), toJsonValue(maxSelections)},
            {QStringLiteral("selected_images_count"), toJsonValue(selectedImagesCount)},
            {QStringLiteral("is_locked"), toJsonValue(isLocked)},
            {QStringLiteral("auto_lock"), toJsonValue(autoLock)}};
}

} // namespace pivra
