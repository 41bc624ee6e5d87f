/*
 * Reads typed values out of a JSON object and writes optional values back. The opt... readers
 * share one pattern: absent or null gives nullopt, a wrong type throws JsonTypeError, anything
 * else is converted. The readers with a fallback and the require... readers build on them, so a
 * fallback never hides a value of the wrong type. Text that must be parsed further, as for dates
 * and decimals, throws JsonFormatError when malformed.
 */
#include "data/api/JsonReader.h"

#include <cmath>

namespace pivra {

namespace {
// Integers travel as JSON numbers (doubles): beyond 2^53 they are no longer exact, and beyond
// the range of qint64 converting them is undefined.
constexpr double kLargestExactInteger = 9007199254740992.0;
} // namespace

// Differs from QJsonObject::contains(), which also reports a key whose value is null.
bool JsonReader::has(const QString &key) const
{
    const QJsonValue v = m_object.value(key);
    return !v.isUndefined() && !v.isNull();
}

// Never returns, so callers need no return after it. `expected` completes the sentence, as in
// "count" is not an integer.
void JsonReader::wrongType(const QString &key, const char *expected) const
{
    throw JsonTypeError(QStringLiteral("\"%1\" is not %2").arg(key, QString::fromLatin1(expected)));
}

std::optional<QString> JsonReader::optString(const QString &key) const
{
    const QJsonValue v = m_object.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        wrongType(key, "text");
    return v.toString();
}

QString JsonReader::string(const QString &key, const QString &fallback) const
{
    // Empty text counts as present and is returned as it is; the fallback replaces only a missing
    // or null value.
    return optString(key).value_or(fallback);
}

QString JsonReader::requireString(const QString &key) const
{
    const auto v = optString(key);
    // Only absence is refused here: empty text passes.
    if (!v)
        throw JsonTypeError(QStringLiteral("\"%1\" is missing").arg(key));
    return *v;
}

std::optional<bool> JsonReader::optBool(const QString &key) const
{
    const QJsonValue v = m_object.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isBool())
        wrongType(key, "a boolean");
    return v.toBool();
}

bool JsonReader::boolean(const QString &key, bool fallback) const
{
    return optBool(key).value_or(fallback);
}

std::optional<qint64> JsonReader::optInt(const QString &key) const
{
    const QJsonValue v = m_object.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isDouble())
        wrongType(key, "an integer");
    const double d = v.toDouble();
    // 3.0 reads as 3, while 3.5 throws. 9007199254740992 (2^53) is still accepted and
    // 9007199254740994 is not; this bound also keeps the cast below defined.
    if (std::trunc(d) != d || std::abs(d) > kLargestExactInteger)
        wrongType(key, "an integer");
    return qint64(d);
}

qint64 JsonReader::integer(const QString &key, qint64 fallback) const
{
    return optInt(key).value_or(fallback);
}

qint64 JsonReader::requireInt(const QString &key) const
{
    const auto v = optInt(key);
    // Tests the optional, not the number, so a 0 in the JSON is a valid answer.
    if (!v)
        throw JsonTypeError(QStringLiteral("\"%1\" is missing").arg(key));
    return *v;
}

std::optional<double> JsonReader::optDouble(const QString &key) const
{
    const QJsonValue v = m_object.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    // A number written as text is refused here; optDecimal() accepts it.
    if (!v.isDouble())
        wrongType(key, "a number");
    return v.toDouble();
}

double JsonReader::number(const QString &key, double fallback) const
{
    return optDouble(key).value_or(fallback);
}

std::optional<double> JsonReader::optDecimal(const QString &key) const
{
    const QJsonValue v = m_object.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (v.isDouble())
        return v.toDouble();
    if (!v.isString())
        wrongType(key, "a decimal");
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok)
        throw JsonFormatError(QStringLiteral("\"%1\" is not a decimal: %2").arg(key, v.toString()));
    return d;
}

std::optional<QString> JsonReader::optId(const QString &key) const
{
    const QJsonValue v = m_object.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    // Text stays untouched, so "007" keeps its zeros.
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        // Going through optInt() turns 42 into "42" and throws for 4.5. The value is known to be a
        // number, so the optional cannot be empty.
        const auto i = optInt(key);
        return QString::number(*i);
    }
    wrongType(key, "an identifier");
}

std::optional<QDate> JsonReader::optDate(const QString &key) const
{
    const auto text = optString(key);
    if (!text)
        return std::nullopt;
    // Only the first ten characters count: "2024-05-01T23:30:00Z" gives 2024-05-01, with no time
    // zone conversion. Empty text is not absence and throws.
    QDate date = QDate::fromString(text->left(10), Qt::ISODate);
    if (!date.isValid())
        throw JsonFormatError(QStringLiteral("\"%1\" is not a date: %2").arg(key, *text));
    return date;
}

std::optional<QDateTime> JsonReader::optDateTime(const QString &key) const
{
    const auto text = optString(key);
    if (!text)
        return std::nullopt;
    // The time keeps the zone of the text: a trailing Z means UTC, and without an offset Qt takes
    // it as local time.
    QDateTime dateTime = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!dateTime.isValid())
        dateTime = QDateTime::fromString(*text, Qt::ISODate);
    if (!dateTime.isValid())
        throw JsonFormatError(QStringLiteral("\"%1\" is not a date and time: %2").arg(key, *text));
    return dateTime;
}

std::optional<QJsonObject> JsonReader::optObject(const QString &key) const
{
    const QJsonValue v = m_object.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isObject())
        wrongType(key, "an object");
    return v.toObject();
}

// Keeps a missing list (nullopt) apart from an empty one; the list readers built on it return an
// empty list for both.
std::optional<QJsonArray> JsonReader::optArray(const QString &key) const
{
    const QJsonValue v = m_object.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isArray())
        wrongType(key, "a list");
    return v.toArray();
}

QStringList JsonReader::stringList(const QString &key) const
{
    QStringList items;
    const auto array = optArray(key);
    if (!array)
        return items;
    for (const QJsonValue &element : *array) {
        // One bad element, null included, fails the whole list, so no entry is dropped silently.
        if (!element.isString())
            throw JsonTypeError(QStringLiteral("\"%1\" holds a list element that is not text").arg(key));
        items << element.toString();
    }
    return items;
}

QList<qint64> JsonReader::intList(const QString &key) const
{
    QList<qint64> items;
    const auto array = optArray(key);
    if (!array)
        return items;
    for (const QJsonValue &element : *array) {
        const double d = element.toDouble();
        if (!element.isDouble() || std::trunc(d) != d || std::abs(d) > kLargestExactInteger)
            throw JsonTypeError(QStringLiteral("\"%1\" holds a list element that is not an integer").arg(key));
        items << qint64(d);
    }
    return items;
}

// Null rather than Undefined: inserting an Undefined value into a QJsonObject would remove the
// key.
QJsonValue toJsonValue(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Writes any qint64, though optInt() would refuse to read back a value such as 2^60.
QJsonValue toJsonValue(const std::optional<qint64> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// The condition tests whether a value is held, so a held false is written as false, not null.
QJsonValue toJsonValue(const std::optional<bool> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue toJsonValue(const std::optional<double> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace pivra
