/*
 * Converts the AI delivery records between the service's JSON and plain structs. Each fromJson()
 * reads its keys through a JsonReader over the received object, and each toJson() writes the kept
 * members back under the same keys. AiServiceInfo nests an AiServiceData, and AiRegistration also
 * supplies the converter for a whole page. No state is shared, so a key must be spelled alike in
 * both directions for a record to survive the round trip.
 */
#include "data/ai/AiRecords.h"

#include "data/api/JsonReader.h"

namespace pivra {

// The text, flag and number members are optionals, so a missing figure can stay distinct from a
// real 0 or false.
AiServiceData AiServiceData::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    AiServiceData s;
    s.id = r.optString(QStringLiteral("id"));
    s.event = r.optString(QStringLiteral("event"));
    s.eventTitle = r.optString(QStringLiteral("event_title"));
    s.businessName = r.optString(QStringLiteral("business_name"));
    s.qrImageUrl = r.optString(QStringLiteral("qr_image_url"));
    s.createdAt = r.optString(QStringLiteral("created_at"));
    // When has() is false the member keeps its default, Null, and toJson() then writes expired_at
    // as null. The value itself is held without a type check.
    if (r.has(QStringLiteral("expired_at")))
        s.expiredAt = r.value(QStringLiteral("expired_at"));
    s.isActive = r.optBool(QStringLiteral("is_active"));
    s.faceCount = r.optDouble(QStringLiteral("face_count"));
    s.totalSearches = r.optDouble(QStringLiteral("total_searches"));
    s.registrationCount = r.optDouble(QStringLiteral("registration_count"));
    s.isExpired = r.optBool(QStringLiteral("is_expired"));
    return s;
}

QJsonObject AiServiceData::toJson() const
{
    return {{QStringLiteral("id"), toJsonValue(id)},
            {QStringLiteral("event"), toJsonValue(event)},
            {QStringLiteral("event_title"), toJsonValue(eventTitle)},
            {QStringLiteral("business_name"), toJsonValue(businessName)},
            {QStringLiteral("qr_image_url"), toJsonValue(qrImageUrl)},
            {QStringLiteral("created_at"), toJsonValue(createdAt)},
            {QStringLiteral("expired_at"), expiredAt},
            {QStringLiteral("is_active"), toJsonValue(isActive)},
            {QStringLiteral("face_count"), toJsonValue(faceCount)},
            {QStringLiteral("total_searches"), toJsonValue(totalSearches)},
            {QStringLiteral("registration_count"), toJsonValue(registrationCount)},
            {QStringLiteral("is_expired"), toJsonValue(isExpired)}};
}

// The first four values go into plain members, which can't express "absent" the way the optionals
// of AiServiceData can.
AiServiceInfo AiServiceInfo::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    AiServiceInfo info;
    info.available = r.boolean(QStringLiteral("available"));
    info.serviceExists = r.boolean(QStringLiteral("service_exists"));
    // Read as an integer, unlike `used`, because the sign matters: a negative limit stands for
    // unlimited.
    info.limit = r.integer(QStringLiteral("limit"));
    info.used = r.number(QStringLiteral("used"));
    // The reader gets AiServiceData::fromJson as a function, so the nested object is parsed by the
    // same rules as a service received on its own.
    info.service = r.optRecord(QStringLiteral("service"), &AiServiceData::fromJson);
    return info;
}

QJsonObject AiServiceInfo::toJson() const
{
    // The service key is written even when there is no service: a default QJsonValue is null, not
    // undefined, and so stays in the object.
    return {{QStringLiteral("available"), available},
            {QStringLiteral("service_exists"), serviceExists},
            {QStringLiteral("limit"), limit},
            {QStringLiteral("used"), used},
            {QStringLiteral("service"), service ? QJsonValue(service->toJson()) : QJsonValue()}};
}

AiServiceSummary AiServiceSummary::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    AiServiceSummary s;
    s.registrationCount = r.optDouble(QStringLiteral("registration_count"));
    s.faceCount = r.optDouble(QStringLiteral("face_count"));
    s.totalImages = r.optDouble(QStringLiteral("total_images"));
    s.qrScanCount = r.optDouble(QStringLiteral("qr_scan_count"));
    // Read for their type only: a wrong one still fails the whole answer.
    r.optDouble(QStringLiteral("active_registrations"));
    // These results are dropped on purpose. Removing the calls would let an answer with a mistyped
    // value through.
    r.optDouble(QStringLiteral("delivered_count"));
    r.optDouble(QStringLiteral("delivery_rate"));
    return s;
}

// Holds only the four kept figures, so the three that fromJson() merely checks are lost in a round
// trip.
QJsonObject AiServiceSummary::toJson() const
{
    return {{QStringLiteral("registration_count"), toJsonValue(registrationCount)},
            {QStringLiteral("face_count"), toJsonValue(faceCount)},
            {QStringLiteral("total_images"), toJsonValue(totalImages)},
            {QStringLiteral("qr_scan_count"), toJsonValue(qrScanCount)}};
}

AiRegistration AiRegistration::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    AiRegistration g;
    g.name = r.optString(QStringLiteral("name"));
    g.countryCode = r.optString(QStringLiteral("country_code"));
    g.mobileNumber = r.optString(QStringLiteral("mobile_number"));
    g.registeredAt = r.optString(QStringLiteral("registered_at"));
    g.matchCount = r.optDouble(QStringLiteral("match_count"));
    // Read for their type only.
    r.optString(QStringLiteral("id"));
    r.optBool(QStringLiteral("is_active"));
    return g;
}

// The id and is_active keys are not written, since fromJson() checks them without storing them.
QJsonObject AiRegistration::toJson() const
{
    return {{QStringLiteral("name"), toJsonValue(name)},
            {QStringLiteral("country_code"), toJsonValue(countryCode)},
            {QStringLiteral("mobile_number"), toJsonValue(mobileNumber)},
            {QStringLiteral("registered_at"), toJsonValue(registeredAt)},
            {QStringLiteral("match_count"), toJsonValue(matchCount)}};
}

// Binds the element converter, leaving a function that takes just the JSON object. That is the
// shape in which ApiAiProvider passes converters to getResponse().
BasePaginationResponse<AiRegistration> AiRegistration::fromPagination(const QJsonObject &json)
{
    return BasePaginationResponse<AiRegistration>::fromJson(json, &AiRegistration::fromJson);
}

} // namespace pivra
