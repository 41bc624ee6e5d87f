#pragma once

#include "data/dashboard/Dashboard.h"
#include "data/profile/Profile.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pivra {

// The texts of the home sections, with their fallbacks already applied, so that screens only
// place them and the fallbacks can be checked without a window.
namespace HomeText {
// A count as a whole number when it is one ("12", not "12.0"); 0 when absent.
QString count(const std::optional<double> &value);
// An ISO-8601 date or date-and-time as "MMM dd, yyyy" in English ("Mar 05, 2025"), or
// `fallback` when absent or unreadable.
QString date(const std::optional<QString> &value, const QString &fallback);
// "used/limit"; "Unlimited" for a limit of -1 when `unlimitedWhenMinusOne` is set.
QString usage(qint64 used, qint64 limit, bool unlimitedWhenMinusOne);
// The project's venue and city, each with its fallback: "No venue, No city".
QString place(const Project &project);
// The status chip's colour, by the lower-cased status name.
QColor statusColor(const QString &statusName);
} // namespace HomeText

// The dashboard section as drawn: every text with its fallback.
struct DashboardInfo
{
    Q_GADGET
    QML_VALUE_TYPE(dashboardInfo)
    QML_UNCREATABLE("made by the home controller")

    Q_PROPERTY(bool loaded MEMBER loaded)
    Q_PROPERTY(QString businessName MEMBER businessName)
    Q_PROPERTY(QString businessLogo MEMBER businessLogo)
    Q_PROPERTY(QString teamMembers MEMBER teamMembers)
    Q_PROPERTY(QString events MEMBER events)
    Q_PROPERTY(QString photos MEMBER photos)
    Q_PROPERTY(QString galleries MEMBER galleries)
    Q_PROPERTY(QString subscriptionStatus MEMBER subscriptionStatus)
    Q_PROPERTY(bool subscriptionActive MEMBER subscriptionActive)
    Q_PROPERTY(QString planName MEMBER planName)
    Q_PROPERTY(QString validUntil MEMBER validUntil)
    Q_PROPERTY(QString aiPhotoSharingUsage MEMBER aiPhotoSharingUsage)
    Q_PROPERTY(QString photoSelectionUsage MEMBER photoSelectionUsage)
    Q_PROPERTY(QString digitalGalleryUsage MEMBER digitalGalleryUsage)
    Q_PROPERTY(QString totalProjects MEMBER totalProjects)
    Q_PROPERTY(QString upcomingProjects MEMBER upcomingProjects)
    Q_PROPERTY(QString completedProjects MEMBER completedProjects)
    Q_PROPERTY(QString totalImages MEMBER totalImages)

public:
    bool loaded = false;
    QString businessName;
    QString businessLogo; // empty: the business icon instead
    QString teamMembers;
    QString events;
    QString photos;
    QString galleries;
    QString subscriptionStatus;
    bool subscriptionActive = false;
    QString planName;
    QString validUntil;
    QString aiPhotoSharingUsage;
    QString photoSelectionUsage;
    QString digitalGalleryUsage;
    QString totalProjects;
    QString upcomingProjects;
    QString completedProjects;
    QString totalImages;

    static DashboardInfo from(const std::optional<Dashboard> &dashboard);
};

// The signed-in user as the profile section draws it.
struct ProfileInfo
{
    Q_GADGET
    QML_VALUE_TYPE(profileInfo)
    QML_UNCREATABLE("made by the home controller")

    Q_PROPERTY(bool loaded MEMBER loaded)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString nameText MEMBER nameText)
    Q_PROPERTY(QString initial MEMBER initial)
    Q_PROPERTY(QString email MEMBER email)
    Q_PROPERTY(QString emailText MEMBER emailText)
    Q_PROPERTY(bool hasPhone MEMBER hasPhone)
    Q_PROPERTY(QString phone MEMBER phone)
    Q_PROPERTY(QString idText MEMBER idText)

public:
    bool loaded = false;
    QString name;      // empty when absent
    QString nameText;  // the name, or "Not set"
    QString initial;   // first letter of the trimmed name, in capitals; empty without a name
    QString email;     // empty when absent
    QString emailText; // the address, or "Not set"
    bool hasPhone = false;
    QString phone;  // country code, a space, the number
    QString idText; // "ID: " and the identifier, or "Not available"

    static ProfileInfo from(const std::optional<Profile> &profile);
};

} // namespace pivra
