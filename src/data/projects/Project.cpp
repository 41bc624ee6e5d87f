/*
 * Parses projects, event types and statuses from the service's JSON, writes them back, and builds
 * the bodies of create and update requests. Optional fields keep "absent" apart from "empty" on
 * the way in, and each toJson decides whether an absent value becomes null, an empty text or no
 * key at all. A project also carries its folders, in one full list and three lists by kind that
 * share the same objects. Those lists stay consistent only when changed through the add, remove,
 * update and clear operations, which pick the kind list by the folder's type.
 */
#include "data/projects/Project.h"

#include "data/api/JsonReader.h"

#include <QJsonArray>

namespace pivra {

namespace {
// Gives an empty number an explicit null, so the key stays in the object instead of disappearing.
QJsonValue orNull(const std::optional<double> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
} // namespace

// ---- Project

Project Project::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    Project p;
    p.id = r.optString(QStringLiteral("id"));
    p.title = r.optString(QStringLiteral("title"));
    p.eventType = r.optInt(QStringLiteral("event_type"));
    p.eventTypeName = r.optString(QStringLiteral("event_type_name"));
    p.business = r.optString(QStringLiteral("business"));
    p.businessName = r.optString(QStringLiteral("business_name"));
    p.status = r.optInt(QStringLiteral("status"));
    p.statusName = r.optString(QStringLiteral("status_name"));
    p.date = r.optString(QStringLiteral("date"));
    p.venue = r.optString(QStringLiteral("venue"));
    p.venueAddress = r.optString(QStringLiteral("venue_address"));
    p.city = r.optString(QStringLiteral("city"));
    p.note = r.optString(QStringLiteral("note"));
    p.coverImage = r.optString(QStringLiteral("cover_image"));
    p.galleryPin = r.optInt(QStringLiteral("gallery_pin"));
    p.photoSelectionPin = r.optInt(QStringLiteral("photo_selection_pin"));
    p.createdAt = r.optString(QStringLiteral("created_at"));
    p.updatedAt = r.optString(QStringLiteral("updated_at"));
    p.duration = r.optInt(QStringLiteral("duration"));
    // Missing names become an empty object, so toJson later writes {} for this key where other
    // absent fields give null.
    p.namesData = r.optObject(QStringLiteral("names_data")).value_or(QJsonObject());
    p.photoCount = r.integer(QStringLiteral("photo_count"));
    p.galleryCount = r.integer(QStringLiteral("gallery_count"));
    return p;
}

QJsonObject Project::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), toJsonValue(id));
    o.insert(QStringLiteral("title"), toJsonValue(title));
    o.insert(QStringLiteral("event_type"), toJsonValue(eventType));
    o.insert(QStringLiteral("event_type_name"), toJsonValue(eventTypeName));
    o.insert(QStringLiteral("business"), toJsonValue(business));
    o.insert(QStringLiteral("business_name"), toJsonValue(businessName));
    o.insert(QStringLiteral("status"), toJsonValue(status));
    o.insert(QStringLiteral("status_name"), toJsonValue(statusName));
    o.insert(QStringLiteral("date"), toJsonValue(date));
    o.insert(QStringLiteral("venue"), toJsonValue(venue));
    o.insert(QStringLiteral("venue_address"), toJsonValue(venueAddress));
    o.insert(QStringLiteral("city"), toJsonValue(city));
    o.insert(QStringLiteral("note"), toJsonValue(note));
    o.insert(QStringLiteral("cover_image"), toJsonValue(coverImage));
    o.insert(QStringLiteral("gallery_pin"), toJsonValue(galleryPin));
    o.insert(QStringLiteral("photo_selection_pin"), toJsonValue(photoSelectionPin));
    o.insert(QStringLiteral("created_at"), toJsonValue(createdAt));
    o.insert(QStringLiteral("updated_at"), toJsonValue(updatedAt));
    o.insert(QStringLiteral("duration"), toJsonValue(duration));
    o.insert(QStringLiteral("names_data"), namesData);
    return o;
}

// Stricter than Gallery::kind(): a folder of type 5 or without a type counts as digital there but
// gets no kind list here. The pointer refers to a member of this very project, so it must not be
// used after the project is gone, and a copied project has lists of its own.
QList<GalleryPtr> *Project::kindList(std::optional<double> type)
{
    if (!type)
        return nullptr;
    if (*type == 3)
        return &aiGalleries;
    if (*type == 2)
        return &photoSelectionGalleries;
    if (*type == 1)
        return &digitalGalleries;
    return nullptr;
}

// The folder must not be null, because its type is read. Nothing checks for duplicates: adding the
// same folder twice lists it twice.
void Project::addGallery(const GalleryPtr &gallery)
{
    galleries.append(gallery);
    if (QList<GalleryPtr> *list = kindList(gallery->type))
        list->append(gallery);
}

// Entries are compared as shared pointers, so a freshly parsed folder with the same id removes
// nothing; pass the pointer held in the list. The type must still be the one the folder was added
// with, or the search runs in another kind list and the old entry stays.
void Project::removeGallery(const GalleryPtr &gallery)
{
    galleries.removeOne(gallery);
    if (QList<GalleryPtr> *list = kindList(gallery->type))
        list->removeOne(gallery);
}

// Matches by id, not by object, so a folder parsed from a new answer can take the place of the old
// one. The kind list comes from the new folder's type: if a folder of type 1 is replaced by one of
// type 2, the digital list keeps the old object. An id that is not listed changes nothing; the
// folder is not added.
void Project::updateGallery(const GalleryPtr &gallery)
{
    auto replaceFirst = [&gallery](QList<GalleryPtr> &list) {
        for (GalleryPtr &entry : list) {
            // Two absent ids compare equal, so a folder without an id would replace the first
            // entry that has none.
            if (entry->id == gallery->id) {
                entry = gallery;
                return;
            }
        }
    };
    replaceFirst(galleries);
    if (QList<GalleryPtr> *list = kindList(gallery->type))
        replaceFirst(*list);
}

// All four lists go together, since a kind list left filled would keep its folders alive and show
// them after the full list is empty.
void Project::clearGalleries()
{
    galleries.clear();
    aiGalleries.clear();
    photoSelectionGalleries.clear();
    digitalGalleries.clear();
}

BasePaginationResponse<Project> ProjectList::fromPagination(const QJsonObject &json)
{
    return BasePaginationResponse<Project>::fromJson(json, &Project::fromJson);
}

// ---- NameFields

NameFields NameFields::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    NameFields f;
    f.id = r.optDouble(QStringLiteral("id"));
    f.fieldName = r.optString(QStringLiteral("field_name"));
    f.displayName = r.optString(QStringLiteral("display_name"));
    f.placeholder = r.optString(QStringLiteral("placeholder"));
    f.position = r.optDouble(QStringLiteral("position"));
    return f;
}

QJsonObject NameFields::toJson() const
{
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("field_name"), toJsonValue(fieldName)},
            {QStringLiteral("display_name"), toJsonValue(displayName)},
            {QStringLiteral("placeholder"), toJsonValue(placeholder)},
            {QStringLiteral("position"), orNull(position)}};
}

// ---- EventType

EventType EventType::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    EventType t;
    t.id = r.optDouble(QStringLiteral("id"));
    t.eventTypeName = r.optString(QStringLiteral("event_type_name"));
    t.separation = r.optString(QStringLiteral("separation"));
    t.namesCount = r.optDouble(QStringLiteral("names_count"));
    // Copied raw from the JSON, so a description of whatever kind is accepted. Without the key the
    // value stays Undefined.
    if (r.has(QStringLiteral("description")))
        t.description = json.value(QStringLiteral("description"));
    t.requiresNames = r.optBool(QStringLiteral("requires_names"));
    // An absent list stays empty as an optional, which toJson tells apart from a list with no
    // entries: the first writes no key, the second writes [].
    if (r.has(QStringLiteral("name_fields")))
        t.nameFields = r.list<NameFields>(QStringLiteral("name_fields"), &NameFields::fromJson);
    return t;
}

// Undefined is turned into null for the description because QJsonObject drops a key whose value is
// Undefined.
QJsonObject EventType::toJson() const
{
    QJsonObject o{{QStringLiteral("id"), orNull(id)},
                  {QStringLiteral("event_type_name"), toJsonValue(eventTypeName)},
                  {QStringLiteral("separation"), toJsonValue(separation)},
                  {QStringLiteral("names_count"), orNull(namesCount)},
                  {QStringLiteral("description"), description.isUndefined() ? QJsonValue(QJsonValue::Null) : description},
                  {QStringLiteral("requires_names"), toJsonValue(requiresNames)}};
    if (nameFields) {
        QJsonArray fields;
        for (const NameFields &field : *nameFields)
            fields.append(field.toJson());
        o.insert(QStringLiteral("name_fields"), fields);
    }
    return o;
}

BasePaginationResponse<EventType> EventType::fromPagination(const QJsonObject &json)
{
    return BasePaginationResponse<EventType>::fromJson(json, &EventType::fromJson);
}

// ---- EventStatus

EventStatus EventStatus::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    // The values fill the members in declaration order, so reordering the struct's fields would
    // break this line.
    return {r.optDouble(QStringLiteral("id")), r.optString(QStringLiteral("name"))};
}

QJsonObject EventStatus::toJson() const
{
    return {{QStringLiteral("id"), orNull(id)}, {QStringLiteral("name"), toJsonValue(name)}};
}

BasePaginationResponse<EventStatus> EventStatus::fromPagination(const QJsonObject &json)
{
    return BasePaginationResponse<EventStatus>::fromJson(json, &EventStatus::fromJson);
}

// ---- ProjectCreate

ProjectCreate ProjectCreate::empty()
{
    return ProjectCreate();
}

// Prefills the form from an existing project. An absent venue, address or note becomes an empty
// text, while title, type, status and date stay optional. The names move from the project's
// "names_data" to the request's "names".
ProjectCreate ProjectCreate::fromProject(const Project &project)
{
    ProjectCreate c;
    c.id = project.id;
    c.title = project.title;
    c.eventType = project.eventType;
    c.status = project.status;
    c.date = project.date;
    c.venue = project.venue.value_or(QString());
    c.venueAddress = project.venueAddress.value_or(QString());
    c.note = project.note.value_or(QString());
    c.names = project.namesData;
    return c;
}

// Event type, status and date are sent as null when unset, whereas title and id are left out
// entirely. A body from empty() therefore has seven keys: three nulls, three empty texts and an
// empty names object.
QJsonObject ProjectCreate::toJson() const
{
    QJsonObject o{{QStringLiteral("event_type"), toJsonValue(eventType)},
                  {QStringLiteral("status"), toJsonValue(status)},
                  {QStringLiteral("date"), toJsonValue(date)},
                  {QStringLiteral("venue"), venue},
                  {QStringLiteral("venue_address"), venueAddress},
                  {QStringLiteral("note"), note},
                  {QStringLiteral("names"), names}};
    if (title)
        o.insert(QStringLiteral("title"), *title);
    if (id)
        o.insert(QStringLiteral("id"), *id);
    return o;
}

// ---- GalleryRequest

QJsonObject GalleryRequest::toJson() const
{
    // The type is passed on as the caller wrote it, with no check that it names a known kind.
    return {{QStringLiteral("event"), event}, {QStringLiteral("name"), name}, {QStringLiteral("type"), type}};
}

} // namespace pivra
