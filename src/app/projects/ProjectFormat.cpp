/*
 * Turns the optional values of a project record into the texts the screens show. The date
 * functions pass their raw text through parseDate and write the result in the default locale.
 * Where it yields nothing, some give a fixed text or the caller's fallback, and others give back
 * the raw text. display calls these helpers and gathers their results into one map, in which the
 * same field can appear under several keys with a different wording for each screen. The functions
 * keep no state, so they can be called in any order.
 */
#include "app/projects/ProjectFormat.h"

#include <QLocale>

namespace pivra::ProjectFormat {

namespace {

// The fallback stands in for an absent value only; a value that is present but empty comes back
// empty.
QString orText(const std::optional<QString> &value, const QString &fallback)
{
    return value ? *value : fallback;
}

QString formatted(const QDateTime &dateTime, const char *pattern)
{
    return QLocale().toString(dateTime, QString::fromLatin1(pattern));
}

} // namespace

// The result keeps the clock time and offset written in the text, since nothing here converts it
// to local time: "2025-01-05T18:30:00Z" gives 6:30 PM in heroTime on every machine.
std::optional<QDateTime> parseDate(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    const QString value = text->trimmed();
    QDateTime dateTime = QDateTime::fromString(value, Qt::ISODateWithMs);
    // Ten characters is the length of "yyyy-MM-dd", so this second attempt is limited to a date
    // standing alone.
    if (!dateTime.isValid() && value.size() == 10) {
        const QDate date = QDate::fromString(value, Qt::ISODate);
        if (date.isValid())
            dateTime = QDateTime(date, QTime(0, 0));
    }
    if (!dateTime.isValid())
        return std::nullopt;
    return dateTime;
}

QString cardDate(const std::optional<QString> &date)
{
    const auto parsed = parseDate(date);
    return parsed ? formatted(*parsed, "MMM d, yyyy") : QStringLiteral("--/--/--");
}

QString heroDate(const std::optional<QString> &date)
{
    // This has to come before the parse: parseDate gives nothing for both empty and unreadable
    // text, and only unreadable text may be echoed below. It also ensures that date holds a value
    // when it is dereferenced.
    if (!date || date->isEmpty())
        return QStringLiteral("Not specified");
    const auto parsed = parseDate(date);
    return parsed ? formatted(*parsed, "dddd, MMMM d, yyyy") : *date;
}

QString heroTime(const std::optional<QString> &date)
{
    const auto parsed = parseDate(date);
    return parsed ? formatted(*parsed, "h:mm AP") : QStringLiteral("Not specified");
}

QString longDate(const std::optional<QString> &date, const QString &fallback)
{
    const auto parsed = parseDate(date);
    return parsed ? formatted(*parsed, "MMMM d, yyyy") : fallback;
}

QString shortDate(const std::optional<QString> &date, const QString &fallback)
{
    // Only an absent value takes the fallback. Past this point the text exists, so it can be
    // returned when the parse fails.
    if (!date)
        return fallback;
    const auto parsed = parseDate(date);
    return parsed ? formatted(*parsed, "MMM d, yyyy") : *date;
}

QString cardLocation(const Project &project)
{
    return orText(project.venue, QStringLiteral("No venue")) + QStringLiteral(", ")
           + orText(project.city, QStringLiteral("No city"));
}

// The number is written without padding, so 42 gives "42".
QString pinText(const std::optional<qint64> &pin)
{
    return pin ? QString::number(*pin) : QString();
}

QVariantMap display(const Project &p)
{
    const QString notSpecified = QStringLiteral("Not specified");
    QVariantMap m;
    m.insert(QStringLiteral("id"), p.id.value_or(QString()));
    // The raw title and status are inserted only when present, while the card and hero keys
    // further down are filled for every project. QML can therefore test the raw keys and show the
    // others directly.
    if (p.title)
        m.insert(QStringLiteral("title"), *p.title);
    if (p.statusName)
        m.insert(QStringLiteral("statusName"), *p.statusName);
    m.insert(QStringLiteral("coverImage"), p.coverImage.value_or(QString()));
    m.insert(QStringLiteral("galleryCount"), p.galleryCount);
    m.insert(QStringLiteral("photoCount"), p.photoCount);
    m.insert(QStringLiteral("galleryPin"), pinText(p.galleryPin));
    m.insert(QStringLiteral("photoSelectionPin"), pinText(p.photoSelectionPin));
    m.insert(QStringLiteral("note"), p.note.value_or(QString()));

    // The list card.
    m.insert(QStringLiteral("cardTitle"), orText(p.title, QStringLiteral("Unnamed Project")));
    m.insert(QStringLiteral("cardStatus"), orText(p.statusName, QStringLiteral("Unknown")));
    m.insert(QStringLiteral("cardDate"), cardDate(p.date));
    m.insert(QStringLiteral("cardLocation"), cardLocation(p));

    // The workspace's hero.
    m.insert(QStringLiteral("heroTitle"), orText(p.title, QStringLiteral("Untitled Project")));
    // An absent event type reads "Unknown Event Type" here but "Not specified" under
    // "eventTypeName", so a change to one fallback leaves the other as it is.
    m.insert(QStringLiteral("heroEventType"),
             orText(p.eventTypeName, QStringLiteral("Unknown Event Type")));
    m.insert(QStringLiteral("heroDate"), heroDate(p.date));
    m.insert(QStringLiteral("heroLocation"), orText(p.venue, notSpecified));
    m.insert(QStringLiteral("heroTime"), heroTime(p.date));

    // The stats row.
    m.insert(QStringLiteral("statsDate"), longDate(p.date, QStringLiteral("Date not available")));
    m.insert(QStringLiteral("statsLocation"),
             p.venue.value_or(QString()) + u' ' + orText(p.venueAddress, notSpecified));
    m.insert(QStringLiteral("businessName"), orText(p.businessName, notSpecified));

    // The two detail cards. A date text that cannot be read is shown as it came.
    m.insert(QStringLiteral("eventDate"),
             p.date && !p.date->trimmed().isEmpty() && !parseDate(p.date)
                 ? *p.date
                 : longDate(p.date, QStringLiteral("Not set")));
    m.insert(QStringLiteral("duration"),
             p.duration ? QString::number(*p.duration) + QStringLiteral(" hours") : notSpecified);
    m.insert(QStringLiteral("created"), shortDate(p.createdAt, QStringLiteral("Unknown")));
    m.insert(QStringLiteral("venue"), orText(p.venue, notSpecified));
    m.insert(QStringLiteral("city"), orText(p.city, notSpecified));
    m.insert(QStringLiteral("address"), orText(p.venueAddress, notSpecified));

    // Event information.
    m.insert(QStringLiteral("eventTypeName"), orText(p.eventTypeName, notSpecified));
    m.insert(QStringLiteral("statusText"), orText(p.statusName, notSpecified));
    m.insert(QStringLiteral("updated"), shortDate(p.updatedAt, QStringLiteral("No updates")));
    return m;
}

} // namespace pivra::ProjectFormat
