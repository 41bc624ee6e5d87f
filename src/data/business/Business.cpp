/*
 * Converts a business, its members and its invitations between JSON and their records. Reading is
 * lenient: a missing key leaves an empty optional, and dates, roles and statuses stay text as
 * sent. Logo and watermark are kept as raw JSON values, so that any shape survives a round trip,
 * and a separate helper turns such a value into text. Writing puts out the full set of keys, with
 * null for what is absent.
 */
#include "data/business/Business.h"

#include "data/api/JsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace pivra {

namespace {

// Absent and null both read as null, so an empty field writes back as null.
QJsonValue anyValue(const JsonReader &reader, const QString &key)
{
    return reader.has(key) ? reader.value(key) : QJsonValue(QJsonValue::Null);
}

// A record not filled by fromJson() may hold an undefined value. QJsonObject drops a key whose
// value is undefined, so it is replaced by null to keep the key.
QJsonValue orNull(const QJsonValue &value)
{
    return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
}

} // namespace

// Strings come back bare, without JSON quotes, so the result is meant as text and is not always
// valid JSON.
QString jsonValueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        // Fifteen significant digits hide the binary rounding: 0.1 gives "0.1" and 12.0 gives
        // "12". From 1e15 on, the exponent form appears.
        return QString::number(value.toDouble(), 'g', 15);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object:
        // Compact form has no line breaks or padding, for example {"a":1}.
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // Null and undefined give a null QString, for which isEmpty() is true just as for an empty
    // JSON string.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

// No key is required, so an empty object decodes to a business without an id; callers have to
// check the optionals they need.
Business Business::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    Business b;
    b.id = r.optString(QStringLiteral("id"));
    b.name = r.optString(QStringLiteral("name"));
    b.slug = r.optString(QStringLiteral("slug"));
    b.description = r.optString(QStringLiteral("description"));
    b.website = r.optString(QStringLiteral("website"));
    b.email = r.optString(QStringLiteral("email"));
    b.phone = r.optString(QStringLiteral("phone"));
    // Read raw, because optString() would limit the field to text. Use jsonValueText() where text
    // is wanted.
    b.logo = anyValue(r, QStringLiteral("logo"));
    b.address = r.optString(QStringLiteral("address"));
    b.watermark = anyValue(r, QStringLiteral("watermark"));
    b.watermarkPosition = r.optString(QStringLiteral("watermark_position"));
    b.timezone = r.optString(QStringLiteral("timezone"));
    b.createdAt = r.optString(QStringLiteral("created_at"));
    b.updatedAt = r.optString(QStringLiteral("updated_at"));
    // Optional, so an unknown count stays distinct from a count of 0.
    b.memberCount = r.optDouble(QStringLiteral("member_count"));
    return b;
}

// The order of the entries has no effect, since QJsonObject keeps its keys sorted.
QJsonObject Business::toJson() const
{
    return {{QStringLiteral("id"), toJsonValue(id)},
            {QStringLiteral("name"), toJsonValue(name)},
            {QStringLiteral("slug"), toJsonValue(slug)},
            {QStringLiteral("description"), toJsonValue(description)},
            {QStringLiteral("website"), toJsonValue(website)},
            {QStringLiteral("email"), toJsonValue(email)},
            {QStringLiteral("phone"), toJsonValue(phone)},
            {QStringLiteral("logo"), orNull(logo)},
            {QStringLiteral("address"), toJsonValue(address)},
            {QStringLiteral("watermark"), orNull(watermark)},
            {QStringLiteral("timezone"), toJsonValue(timezone)},
            {QStringLiteral("created_at"), toJsonValue(createdAt)},
            {QStringLiteral("updated_at"), toJsonValue(updatedAt)},
            {QStringLiteral("member_count"), toJsonValue(memberCount)},
            {QStringLiteral("watermark_position"), toJsonValue(watermarkPosition)}};
}

BusinessMember BusinessMember::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    BusinessMember m;
    m.id = r.optString(QStringLiteral("id"));
    m.userId = r.optString(QStringLiteral("user_id"));
    m.userName = r.optString(QStringLiteral("user_name"));
    m.email = r.optString(QStringLiteral("email"));
    m.role = r.optString(QStringLiteral("role"));
    m.joinedAt = r.optString(QStringLiteral("joined_at"));
    // Has three states: true, false and not sent. Subscription instead reads a missing is_active
    // as false.
    m.isActive = r.optBool(QStringLiteral("is_active"));
    return m;
}

// A flag that was not sent is written as null, so the third state survives the round trip.
QJsonObject BusinessMember::toJson() const
{
    return {{QStringLiteral("id"), toJsonValue(id)},
            {QStringLiteral("user_id"), toJsonValue(userId)},
            {QStringLiteral("user_name"), toJsonValue(userName)},
            {QStringLiteral("email"), toJsonValue(email)},
            {QStringLiteral("role"), toJsonValue(role)},
            {QStringLiteral("joined_at"), toJsonValue(joinedAt)},
            {QStringLiteral("is_active"), toJsonValue(isActive)}};
}

// Expiry is not evaluated here: expiresAt and status are copied independently, and neither is
// checked against the clock or the other.
BusinessInvitation BusinessInvitation::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    BusinessInvitation i;
    i.id = r.optString(QStringLiteral("id"));
    i.businessId = r.optString(QStringLiteral("business_id"));
    i.businessName = r.optString(QStringLiteral("business_name"));
    i.email = r.optString(QStringLiteral("email"));
    i.role = r.optString(QStringLiteral("role"));
    i.invitedAt = r.optString(QStringLiteral("invited_at"));
    i.expiresAt = r.optString(QStringLiteral("expires_at"));
    i.status = r.optString(QStringLiteral("status"));
    return i;
}

// Uses the same eight keys as fromJson(); a key changed in one method must be changed in the
// other, or the value reads back as absent.
QJsonObject BusinessInvitation::toJson() const
{
    return {{QStringLiteral("id"), toJsonValue(id)},
            {QStringLiteral("business_id"), toJsonValue(businessId)},
            {QStringLiteral("business_name"), toJsonValue(businessName)},
            {QStringLiteral("email"), toJsonValue(email)},
            {QStringLiteral("role"), toJsonValue(role)},
            {QStringLiteral("invited_at"), toJsonValue(invitedAt)},
            {QStringLiteral("expires_at"), toJsonValue(expiresAt)},
            {QStringLiteral("status"), toJsonValue(status)}};
}

} // namespace pivra
