/*
 * Converts the signed-in user's profile, and the business nested in it, between JSON and records
 * of optional values. Profile::fromJson() reaches ProfileBusiness::fromJson() through the reader's
 * optRecord(), and Profile::toJson() calls the nested toJson() in the same way. Typed fields go
 * through JsonReader and toJsonValue(), while the two untyped ones go through anyValue() in both
 * directions.
 */
#include "data/profile/Profile.h"

#include "data/api/JsonReader.h"

namespace pivra {
namespace {

// A value absent or null stays null on the way out.
QJsonValue anyValue(const QJsonValue &value)
{
    // QJsonObject drops a key when an Undefined value is inserted under it. Turning Undefined into
    // Null keeps the key in the output.
    return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
}

} // namespace

ProfileBusiness ProfileBusiness::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    ProfileBusiness b;
    b.id = r.optString(QStringLiteral("id"));
    b.name = r.optString(QStringLiteral("name"));
    b.slug = r.optString(QStringLiteral("slug"));
    b.description = r.optString(QStringLiteral("description"));
    b.website = r.optString(QStringLiteral("website"));
    b.email = r.optString(QStringLiteral("email"));
    b.phone = r.optString(QStringLiteral("phone"));
    // Taken as a raw value, with no demand on its kind, so a string, an object or null is kept as
    // it came. A missing key becomes null here, and the two cases can't be told apart later.
    b.logo = anyValue(r.value(QStringLiteral("logo")));
    b.address = r.optString(QStringLiteral("address"));
    b.defaultWatermark = anyValue(r.value(QStringLiteral("default_watermark")));
    b.brandingColor = r.optString(QStringLiteral("branding_color"));
    b.timezone = r.optString(QStringLiteral("timezone"));
    b.createdAt = r.optString(QStringLiteral("created_at"));
    b.updatedAt = r.optString(QStringLiteral("updated_at"));
    b.memberCount = r.optDouble(QStringLiteral("member_count"));
    return b;
}

QJsonObject ProfileBusiness::toJson() const
{
    // The keys have to match those in fromJson() letter for letter; a new field needs a line in
    // both methods.
    QJsonObject json;
    json.insert(QStringLiteral("id"), toJsonValue(id));
    json.insert(QStringLiteral("name"), toJsonValue(name));
    json.insert(QStringLiteral("slug"), toJsonValue(slug));
    json.insert(QStringLiteral("description"), toJsonValue(description));
    json.insert(QStringLiteral("website"), toJsonValue(website));
    json.insert(QStringLiteral("email"), toJsonValue(email));
    json.insert(QStringLiteral("phone"), toJsonValue(phone));
    // Converted again on the way out, because the field is public and may have been set to
    // Undefined since it was read.
    json.insert(QStringLiteral("logo"), anyValue(logo));
    json.insert(QStringLiteral("address"), toJsonValue(address));
    json.insert(QStringLiteral("default_watermark"), anyValue(defaultWatermark));
    json.insert(QStringLiteral("branding_color"), toJsonValue(brandingColor));
    json.insert(QStringLiteral("timezone"), toJsonValue(timezone));
    json.insert(QStringLiteral("created_at"), toJsonValue(createdAt));
    json.insert(QStringLiteral("updated_at"), toJsonValue(updatedAt));
    json.insert(QStringLiteral("member_count"), toJsonValue(memberCount));
    return json;
}

Profile Profile::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    Profile p;
    p.id = r.optString(QStringLiteral("id"));
    p.name = r.optString(QStringLiteral("name"));
    p.email = r.optString(QStringLiteral("email"));
    p.countryCode = r.optString(QStringLiteral("country_code"));
    p.phoneNumber = r.optString(QStringLiteral("phone_number"));
    p.createdAt = r.optString(QStringLiteral("created_at"));
    p.updatedAt = r.optString(QStringLiteral("updated_at"));
    // The nested parser runs inside this one, so an exception from a bad business field also ends
    // the parse of the whole profile.
    p.business = r.optRecord(QStringLiteral("business"), &ProfileBusiness::fromJson);
    return p;
}

QJsonObject Profile::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), toJsonValue(id));
    json.insert(QStringLiteral("name"), toJsonValue(name));
    json.insert(QStringLiteral("email"), toJsonValue(email));
    json.insert(QStringLiteral("country_code"), toJsonValue(countryCode));
    json.insert(QStringLiteral("phone_number"), toJsonValue(phoneNumber));
    json.insert(QStringLiteral("created_at"), toJsonValue(createdAt));
    json.insert(QStringLiteral("updated_at"), toJsonValue(updatedAt));
    // Without a business the key is left out altogether, unlike an absent logo inside a business,
    // which is written as null.
    if (business)
        json.insert(QStringLiteral("business"), business->toJson());
    return json;
}

} // namespace pivra
