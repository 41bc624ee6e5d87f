#pragma once

// The one strict reader that every record decodes through. Missing keys and null values read
// as absent (or the default the caller gives); a value of the wrong JSON type throws
// JsonTypeError, which the response envelope turns into its decoding failure.

#include "core/Error.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pivra {

// A value of the wrong kind, or a required value missing.
class JsonTypeError : public Error
{
public:
    using Error::Error;
};

// Text that cannot be parsed in the expected format (a date, a number written as text...).
class JsonFormatError : public Error
{
public:
    using Error::Error;
};

class JsonReader
{
public:
    explicit JsonReader(const QJsonObject &object)
        : m_object(object)
    {
    }

    const QJsonObject &object() const { return m_object; }
    bool has(const QString &key) const; // present and not null

    std::optional<QString> optString(const QString &key) const;
    QString string(const QString &key, const QString &fallback = {}) const;
    QString requireString(const QString &key) const;

    std::optional<bool> optBool(const QString &key) const;
    bool boolean(const QString &key, bool fallback = false) const;

    // Integers: a JSON number without a fractional part.
    std::optional<qint64> optInt(const QString &key) const;
    qint64 integer(const QString &key, qint64 fallback = 0) const;
    qint64 requireInt(const QString &key) const;

    std::optional<double> optDouble(const QString &key) const;
    double number(const QString &key, double fallback = 0) const;

    // Decimal amounts that travel as text ("12.50"); a number is accepted too.
    std::optional<double> optDecimal(const QString &key) const;

    // An identifier written as a number or as text, kept as text.
    std::optional<QString> optId(const QString &key) const;

    // Dates: "yyyy-MM-dd" and ISO-8601 date-times; malformed text throws JsonFormatError.
    std::optional<QDate> optDate(const QString &key) const;
    std::optional<QDateTime> optDateTime(const QString &key) const;

    std::optional<QJsonObject> optObject(const QString &key) const;
    std::optional<QJsonArray> optArray(const QString &key) const;
    QJsonValue value(const QString &key) const { return m_object.value(key); }

    template<class T>
    std::optional<T> optRecord(const QString &key, T (*fromJson)(const QJsonObject &)) const
    {
        const auto object = optObject(key);
        if (!object)
            return std::nullopt;
        return fromJson(*object);
    }

    // Every element must be an object; a missing or null list reads as empty.
    template<class T>
    QList<T> list(const QString &key, const std::function<T(const QJsonObject &)> &fromJson) const
    {
        QList<T> items;
        const auto array = optArray(key);
        if (!array)
            return items;
        items.reserve(array->size());
        for (const QJsonValue &element : *array) {
            if (!element.isObject())
                throw JsonTypeError(QStringLiteral("\"%1\" holds a list element that is not an object").arg(key));
            items.append(fromJson(element.toObject()));
        }
        return items;
    }
    template<class T>
    QList<T> list(const QString &key, T (*fromJson)(const QJsonObject &)) const
    {
        return list<T>(key, std::function<T(const QJsonObject &)>(fromJson));
    }

    QStringList stringList(const QString &key) const;
    QList<qint64> intList(const QString &key) const;

private:
    [[noreturn]] void wrongType(const QString &key, const char *expected) const;

    QJsonObject m_object;
};

// Writes an optional value, or null when absent.
QJsonValue toJsonValue(const std::optional<QString> &value);
QJsonValue toJsonValue(const std::optional<qint64> &value);
QJsonValue toJsonValue(const std::optional<bool> &value);
QJsonValue toJsonValue(const std::optional<double> &value);

} // namespace pivra
