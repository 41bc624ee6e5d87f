#pragma once

#include "data/api/BasePaginationResponse.h"
#include "data/projects/Gallery.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <memory>
#include <optional>

namespace pivra {

using GalleryPtr = std::shared_ptr<Gallery>;

// One project: an event the studio photographs. Its folder lists are never read from the
// service; the workspace fills them page by page with the folder-list operations.
struct Project
{
    std::optional<QString> id;
    std::optional<QString> title;
    std::optional<qint64> eventType;
    std::optional<QString> eventTypeName;
    std::optional<QString> business;
    std::optional<QString> businessName;
    std::optional<qint64> status;
    std::optional<QString> statusName;
    std::optional<QString> date; // "yyyy-MM-dd" or an ISO-8601 date-time
    std::optional<QString> venue;
    std::optional<QString> venueAddress;
    std::optional<QString> city;
    std::optional<QString> note;
    std::optional<QString> coverImage;
    std::optional<qint64> galleryPin;
    std::optional<qint64> photoSelectionPin;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<qint64> duration; // hours
    QJsonObject namesData;
    qint64 photoCount = 0;
    qint64 galleryCount = 0;

    // A folder in a kind list is the same object as in `galleries`.
    QList<GalleryPtr> galleries;
    QList<GalleryPtr> aiGalleries;
    QList<GalleryPtr> photoSelectionGalleries;
    QList<GalleryPtr> digitalGalleries;

    static Project fromJson(const QJsonObject &json);
    // Every wire key in order, null where absent; neither the counts nor the folders.
    QJsonObject toJson() const;

    // Appends to `galleries` and to the list of its kind (types 3, 2, 1; any other type only to
    // `galleries`).
    void addGallery(const GalleryPtr &gallery);
    // Removes that same object from `galleries` and from the list its type selects.
    void removeGallery(const GalleryPtr &gallery);
    // Replaces the first folder with the same id, in `galleries` and in its kind list.
    void updateGallery(const GalleryPtr &gallery);
    void clearGalleries();

    // The kind list for a wire type (3, 2, 1), or null for any other.
    QList<GalleryPtr> *kindList(std::optional<double> type);
};

struct ProjectList
{
    static BasePaginationResponse<Project> fromPagination(const QJsonObject &json);
};

// One input an event type asks for (for example one partner's name).
struct NameFields
{
    std::optional<double> id;
    std::optional<QString> fieldName;   // key of the value in a project's names
    std::optional<QString> displayName; // the input's label
    std::optional<QString> placeholder; // the input's hint
    std::optional<double> position;     // sort key, ascending

    static NameFields fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

// A kind of event and the names it asks for.
struct EventType
{
    std::optional<double> id;
    std::optional<QString> eventTypeName;
    std::optional<QString> separation;
    std::optional<double> namesCount;
    QJsonValue description = QJsonValue(QJsonValue::Undefined); // held as received
    std::optional<bool> requiresNames;
    std::optional<QList<NameFields>> nameFields;

    static EventType fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    static BasePaginationResponse<EventType> fromPagination(const QJsonObject &json);
};

// A project status ("scheduled", "in progress", "completed", "cancelled").
struct EventStatus
{
    std::optional<double> id;
    std::optional<QString> name;

    static EventStatus fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    static BasePaginationResponse<EventStatus> fromPagination(const QJsonObject &json);
};

// The body of a create or update request, as the form edits it.
struct ProjectCreate
{
    std::optional<QString> id;
    std::optional<QString> title;
    std::optional<qint64> eventType;
    std::optional<qint64> status;
    std::optional<QString> date; // "yyyy-MM-dd"
    QString venue;
    QString venueAddress;
    QString note;
    QJsonObject names;

    static ProjectCreate empty();
    static ProjectCreate fromProject(const Project &project);
    QJsonObject toJson() const;
};

// The body of a create-folder request; "type" travels as decimal text.
struct GalleryRequest
{
    QString event;
    QString name;
    QString type;

    QJsonObject toJson() const;
};

} // namespace pivra

Q_DECLARE_METATYPE(pivra::Project)
