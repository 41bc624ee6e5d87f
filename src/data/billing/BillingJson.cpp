/*
 * Adds strict field readers on top of JsonReader, which throw instead of returning nothing, and
 * the matching writers for decimals and times.
 */
#include "data/billing/BillingJson.h"

#include <QLocale>

#include <cmath>

namespace pivra::billingjson {

namespace {
template <class T> T present(std::optional<T> value, const QString &key)
{
    if (!value)
        throw JsonTypeError(QStringLiteral("\"%1\" is missing").arg(key));
    return std::move(*value);
}
} // namespace

bool requireBool(const JsonReader &reader, const QString &key)
{
    return present(reader.optBool(key), key);
}

QDateTime requireDateTime(const JsonReader &reader, const QString &key)
{
    return present(reader.optDateTime(key), key);
}

double requireDecimalText(const JsonReader &reader, const QString &key)
{
    const QString text = reader.requireString(key);
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // Qt also parses "inf" and "nan" successfully, hence the separate finite check.
    if (!ok || !std::isfinite(value))
        throw JsonFormatError(QStringLiteral("\"%1\" is not a decimal number: %2").arg(key, text));
    return value;
}

QString decimalText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Keeps whole numbers recognisable as decimals: 12 becomes "12.0", while 12.5 and 1e+21 stay
    // as they are.
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

QString dateTimeText(const QDateTime &dateTime)
{
    // Qt writes three millisecond digits and ends a UTC time in "Z"; a local time carries no
    // offset.
    return dateTime.toString(Qt::ISODateWithMs);
}

} // namespace pivra::billingjson
