#pragma once

#include "data/projects/Project.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace pivra {

// The texts the project screens show for a project record, with their fallbacks, in one place
// so the list, the dashboard and the workspace agree. Dates are written in the program's
// locale (English).
namespace ProjectFormat {

// "yyyy-MM-dd" or an ISO-8601 date-time; nothing for absent, empty or unreadable text. A
// plain date reads as midnight.
std::optional<QDateTime> parseDate(const std::optional<QString> &text);

// The card's date chip: "Jan 5, 2025", or "--/--/--".
QString cardDate(const std::optional<QString> &date);
// "Sunday, January 5, 2025"; "Not specified" when absent or empty; the text as it came when it
// cannot be read.
QString heroDate(const std::optional<QString> &date);
// "12:00 AM"; "Not specified" when absent, empty or unreadable.
QString heroTime(const std::optional<QString> &date);
// "January 5, 2025", or `fallback` when absent or unreadable.
QString longDate(const std::optional<QString> &date, const QString &fallback);
// "Jan 5, 2025"; `fallback` when absent; the text as it came when it cannot be read.
QString shortDate(const std::optional<QString> &date, const QString &fallback);
// The card's location line: the venue or "No venue", ", ", the city or "No city".
QString cardLocation(const Project &project);
// A PIN as decimal text; empty when absent.
QString pinText(const std::optional<qint64> &pin);

// Everything the list card and the workspace pages show, by name. Absent values that a screen
// tests for (the status, the title) are left out of the map, so QML reads them as undefined.
QVariantMap display(const Project &project);

} // namespace ProjectFormat

} // namespace pivra
