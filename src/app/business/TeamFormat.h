#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace pivra {

// How the team lists show roles, invitation statuses and dates.
namespace TeamFormat {

// What one chip shows: its text, its tone (the name of a theme colour) and its icon.
struct ChipLook
{
    QString text;
    QString tone;
    QString icon; // a Material Icons name, empty for none
};

// The roles a member can hold, in the pickers' order, as the service names them.
inline const QStringList roleValues{QStringLiteral("admin"), QStringLiteral("manager"),
                                    QStringLiteral("member"), QStringLiteral("viewer")};
QString roleLabel(const QString &wireValue);

// A missing role counts as "member"; the comparison ignores case.
QString normalisedRole(const std::optional<QString> &role);
ChipLook roleChip(const std::optional<QString> &role);

// Expired when the expiry is a timestamp that lies before `now`; a missing or unreadable expiry
// never expires.
bool isExpired(const std::optional<QString> &expiresAt, const QDateTime &now);
// The invitation's own status, capitalised; "Expired" only for a pending one past its date.
ChipLook statusChip(const std::optional<QString> &status, bool expired);
// Only a pending invitation that has not expired can be cancelled.
bool canCancel(const std::optional<QString> &status, bool expired);

// "Mar 01, 2025": a timestamp with a zone designator in UTC, one without as written; "Unknown"
// when missing or unreadable.
QString date(const std::optional<QString> &timestamp);

} // namespace TeamFormat

} // namespace pivra
