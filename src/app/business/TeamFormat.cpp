/*
 * Turns the role, status and timestamp strings of members and invitations into the texts, tones
 * and icons of the team lists. Nothing is stored here, so each result depends on the arguments
 * alone. An invitation goes through isExpired first, and the caller hands that answer to
 * statusChip and canCancel, which never look at the date themselves.
 */
#include "app/business/TeamFormat.h"

#include <QLocale>

namespace pivra::TeamFormat {

namespace {

// Missing, blank and unreadable text all come back as nothing, so callers have one empty case to
// handle.
std::optional<QDateTime> parseTimestamp(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(text->trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

} // namespace

// Lowers everything before raising the first letter, so "ADMIN" and "admin" both read "Admin".
QString roleLabel(const QString &wireValue)
{
    const QString lower = wireValue.toLower();
    if (lower.isEmpty())
        return {};
    return lower.left(1).toUpper() + lower.mid(1);
}

QString normalisedRole(const std::optional<QString> &role)
{
    if (!role)
        return QStringLiteral("member");
    return role->toLower();
}

ChipLook roleChip(const std::optional<QString> &role)
{
    const QString value = normalisedRole(role);
    if (value == QLatin1String("admin"))
        return {roleLabel(value), QStringLiteral("redDark"),
                QStringLiteral("admin_panel_settings")};
    if (value == QLatin1String("manager"))
        return {roleLabel(value), QStringLiteral("orange"), QStringLiteral("manage_accounts")};
    if (value == QLatin1String("viewer"))
        return {roleLabel(value), QStringLiteral("blue"), QStringLiteral("visibility")};
    // A role outside the known ones keeps its own label but looks like a member: "owner" gives
    // "Owner" with the person icon.
    return {roleLabel(value), QStringLiteral("greenDark"), QStringLiteral("person")};
}

bool isExpired(const std::optional<QString> &expiresAt, const QDateTime &now)
{
    const std::optional<QDateTime> expiry = parseTimestamp(expiresAt);
    // The comparison is between moments, whatever zone each side is written in; an expiry equal to
    // `now` has not passed yet.
    return expiry && *expiry < now;
}

ChipLook statusChip(const std::optional<QString> &status, bool expired)
{
    const QString value = status.value_or(QStringLiteral("pending")).toLower();
    // Only an invitation still waiting for an answer can run out; an accepted, declined or
    // cancelled one keeps its own status whatever its date.
    if (value == QLatin1String("pending"))
        return expired ? ChipLook{QStringLiteral("Expired"), QStringLiteral("textDark"), {}}
                       : ChipLook{QStringLiteral("Pending"), QStringLiteral("orangeInk"), {}};
    if (value == QLatin1String("accepted"))
        return {QStringLiteral("Accepted"), QStringLiteral("greenInk"), {}};
    if (value == QLatin1String("declined"))
        return {QStringLiteral("Declined"), QStringLiteral("redInk"), {}};
    // Any other status in the same spelling: "cancelled" reads "Cancelled".
    return {value.left(1).toUpper() + value.mid(1), QStringLiteral("iconMuted"), {}};
}

bool canCancel(const std::optional<QString> &status, bool expired)
{
    // Unlike statusChip, this does not take a missing status for a pending one.
    return !expired && status &&
           status->compare(QLatin1String("pending"), Qt::CaseInsensitive) == 0;
}

QString date(const std::optional<QString> &timestamp)
{
    std::optional<QDateTime> parsed = parseTimestamp(timestamp);
    if (!parsed)
        return QStringLiteral("Unknown");
    // Only a time with a zone is moved: "2025-03-01T23:30:00-05:00" reads "Mar 02, 2025", while
    // the same text without "-05:00" stays on Mar 01.
    if (parsed->timeSpec() != Qt::LocalTime)
        parsed = parsed->toUTC();
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(*parsed, QStringLiteral("MMM dd, yyyy"));
}

} // namespace pivra::TeamFormat
