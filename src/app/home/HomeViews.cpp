/*
 * Turns the optional dashboard and profile records into texts, flags and one colour that are ready
 * to draw, filling in fixed wording where a value is missing. Each from() builds a new value
 * object; the dashboard one leans on the HomeText helpers for counts, dates and usage, while place
 * and statusColor serve the recent projects model. No state is kept between calls, so a screen
 * sees new data only by asking for a new object.
 */
#include "app/home/HomeViews.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace pivra {

namespace {

// Absent, or nothing but spaces.
bool blank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

// Blankness is judged on the trimmed text, but the text itself comes back untouched: " Anna "
// keeps its spaces, while "  " gives the fallback.
QString orFallback(const std::optional<QString> &text, const QString &fallback)
{
    return blank(text) ? fallback : *text;
}

} // namespace

QString HomeText::count(const std::optional<double> &value)
{
    // NaN and infinity must be caught here along with an absent value, because converting them to
    // qint64 below would be undefined.
    if (!value || !std::isfinite(*value))
        return QStringLiteral("0");
    // Whole values take the integer route, so 12.0 gives "12". The bound keeps the cast within
    // qint64's range; 1e15 itself falls through and prints as "1e+15".
    if (std::trunc(*value) == *value && std::abs(*value) < 1e15)
        return QString::number(qint64(*value));
    // Up to 15 significant digits without trailing zeros: 12.5 gives "12.5".
    return QString::number(*value, 'g', 15);
}

QString HomeText::date(const std::optional<QString> &value, const QString &fallback)
{
    if (blank(value))
        return fallback;
    const QString text = value->trimmed();
    // The form with milliseconds is tried first, then plain ISO, then a bare date; the fallback is
    // used only when all three fail. "2025-03-05T23:30:00Z" gives "Mar 05, 2025" on a machine in
    // any time zone.
    QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dateTime.isValid())
        dateTime = QDateTime::fromString(text, Qt::ISODate);
    QDate day = dateTime.isValid() ? dateTime.date() : QDate::fromString(text, Qt::ISODate);
    if (!day.isValid())
        return fallback;
    // The day as written, not moved into the local time zone.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(day, QStringLiteral("MMM dd, yyyy"));
}

QString HomeText::usage(qint64 used, qint64 limit, bool unlimitedWhenMinusOne)
{
    // With the flag off, -1 has no special meaning and is printed like any other limit. Used 3 of
    // 10 gives "3/10" either way.
    if (unlimitedWhenMinusOne && limit == -1)
        return QStringLiteral("Unlimited");
    return QString::number(used) + u'/' + QString::number(limit);
}

// Venue and city fall back independently, so a project with only the city "Oslo" reads "No venue,
// Oslo".
QString HomeText::place(const Project &project)
{
    return orFallback(project.venue, QStringLiteral("No venue")) + QStringLiteral(", ")
           + orFallback(project.city, QStringLiteral("No city"));
}

QColor HomeText::statusColor(const QString &statusName)
{
    // Trimming and lower-casing let " Completed " match. A name that matches none of the three,
    // the empty one included, ends in blue.
    const QString status = statusName.trimmed().toLower();
    if (status == u"completed")
        return QColor(0x43, 0xA0, 0x47); // green
    if (status == u"pending")
        return QColor(0xFB, 0x8C, 0x00); // orange
    if (status == u"cancelled")
        return QColor(0xE5, 0x39, 0x35); // red
    return QColor(0x1E, 0x88, 0xE5); // blue
}

DashboardInfo DashboardInfo::from(const std::optional<Dashboard> &dashboard)
{
    DashboardInfo info;
    info.loaded = dashboard.has_value();
    const std::optional<DashboardBusiness> business = dashboard ? dashboard->business : std::nullopt;
    // Missing statistics become default-constructed records, so the lines below can read their
    // fields without testing the dashboard again.
    const EventStats events = dashboard && dashboard->eventStats ? *dashboard->eventStats : EventStats{};
    const GalleryStats galleries =
        dashboard && dashboard->galleryStats ? *dashboard->galleryStats : GalleryStats{};

    info.businessName = business ? orFallback(business->name, QStringLiteral("Your Business"))
                                 : QStringLiteral("Your Business");
    // The logo is taken only when the value holds a string; otherwise businessLogo stays empty,
    // which selects the icon.
    if (business && business->logo.isString())
        info.businessLogo = business->logo.toString().trimmed();
    info.teamMembers = HomeText::count(business ? business->memberCount : std::nullopt)
                       + QStringLiteral(" Team Members");
    info.events = HomeText::count(events.totalEvents);
    info.photos = HomeText::count(galleries.totalPhotos);
    info.galleries = HomeText::count(galleries.totalGalleries);

    // Without a subscription every number reads 0.
    const std::optional<Subscription> subscription = dashboard ? dashboard->subscription : std::nullopt;
    const Subscription s = subscription.value_or(Subscription{});
    // Status and active flag test the subscription itself and not just the default record in s, so
    // a dashboard without one reads "INACTIVE" and is never active. A present status is
    // capitalised: "trial" gives "TRIAL".
    info.subscriptionStatus =
        subscription && !blank(s.status) ? s.status->toUpper() : QStringLiteral("INACTIVE");
    info.subscriptionActive = subscription && s.isActive;
    info.planName = orFallback(s.planName, QStringLiteral("No Plan"));
    info.validUntil = QStringLiteral("Valid until ") + HomeText::date(s.endDate, QStringLiteral("Not Available"));
    info.aiPhotoSharingUsage = HomeText::usage(s.aiPhotoSharingUsed, s.aiPhotoSharingLimit, false);
    info.photoSelectionUsage = HomeText::usage(s.photoSelectionUsed, s.photoSelectionLimit, true);
    info.digitalGalleryUsage = HomeText::usage(s.digitalGalleryUsed, s.digitalGalleryLimit, true);

    // Total projects and total images repeat the counters behind info.events and info.photos, so
    // each pair of texts has to change together.
    info.totalProjects = HomeText::count(events.totalEvents);
    info.upcomingProjects = HomeText::count(events.upcomingEvents);
    info.completedProjects = HomeText::count(events.completedEvents);
    info.totalImages = HomeText::count(galleries.totalPhotos);
    return info;
}

ProfileInfo ProfileInfo::from(const std::optional<Profile> &profile)
{
    ProfileInfo info;
    // Presence alone counts: an empty Profile, such as the one HomeController starts with, is
    // already "loaded" and shows the "Not set" texts.
    info.loaded = profile.has_value();
    const Profile p = profile.value_or(Profile{});
    info.name = p.name.value_or(QString());
    info.nameText = orFallback(p.name, QStringLiteral("Not set"));
    // For a blank name the isEmpty test keeps at(0) from reading past the end, and left(1) of an
    // empty string leaves the initial empty. " anna" gives "A".
    const QString trimmed = info.name.trimmed();
    // One character, even when it takes two UTF-16 units.
    info.initial = trimmed.left(!trimmed.isEmpty() && trimmed.at(0).isHighSurrogate() ? 2 : 1).toUpper();
    info.email = p.email.value_or(QString());
    info.emailText = orFallback(p.email, QStringLiteral("Not set"));
    info.hasPhone = !blank(p.phoneNumber);
    // The joining space is there even when both parts are absent, so test hasPhone, not an empty
    // phone, to learn whether there is a number.
    info.phone = p.countryCode.value_or(QString()) + u' ' + p.phoneNumber.value_or(QString());
    info.idText = QStringLiteral("ID: ") + p.id.value_or(QStringLiteral("Not available"));
    return info;
}

} // namespace pivra
