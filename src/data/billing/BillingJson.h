#pragma once

// The billing records' strict readings on top of JsonReader: every key of a plan or a
// transaction is required, and money travels as decimal text.

#include "data/api/JsonReader.h"

namespace pivra::billingjson {

bool requireBool(const JsonReader &reader, const QString &key);
QDateTime requireDateTime(const JsonReader &reader, const QString &key);
// Only text is accepted ("1499.50"); a JSON number is a type failure, text that is not a finite
// decimal number a format failure.
double requireDecimalText(const JsonReader &reader, const QString &key);

// The shortest text that reads back as the same number, always with a decimal point:
// 999 -> "999.0", 1499.5 -> "1499.5".
QString decimalText(double value);
// ISO 8601 with milliseconds, keeping the zone as decoded.
QString dateTimeText(const QDateTime &dateTime);

} // namespace pivra::billingjson
