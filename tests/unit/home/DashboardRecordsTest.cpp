// The dashboard's records as the service sends them, and the texts the home sections draw from
// them, fallbacks included.

#include "app/home/HomeViews.h"
#include "app/home/RecentEventsModel.h"
#include "data/api/JsonReader.h"
#include "data/dashboard/Dashboard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace pivra;

namespace {

// A broken fixture ends the run at once. Returning an empty object instead would decode as an
// empty dashboard, and the fallback checks could pass for the wrong reason.
QJsonObject json(const char *text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", qPrintable(error.errorString()));
    return document.object();
}

// Only the id and title vary. The fixed values are what the card texts are checked against later:
// "Old Mill, Pune", "120 Photos" and "3 Galleries".
QJsonObject project(const QString &id, const QString &title)
{
    return {{"id", id}, {"title", title}, {"status_name", "Completed"}, {"date", "2025-03-05"},
            {"venue", "Old Mill"}, {"city", "Pune"}, {"photo_count", 120}, {"gallery_count", 3}};
}

} // namespace

// Many cases go through two stages: fromJson turns the service's JSON into records that keep
// missing values apart from present ones, and the from functions or the model turn those records
// into display texts. The fallback words appear only in the second stage.
class DashboardRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aDashboardWithoutSubscriptionShowsTheFallbacks_data()
    {
        QTest::addColumn<QByteArray>("body");
        // A missing key and an explicit null have to give the same result, so both rows run
        // through the same checks.
        QTest::newRow("key missing") << QByteArray(R"({"business": {"name": "Studio"}})");
        QTest::newRow("null") << QByteArray(R"({"business": {"name": "Studio"}, "subscription": null})");
    }
    void aDashboardWithoutSubscriptionShowsTheFallbacks()
    {
        QFETCH(QByteArray, body);
        const Dashboard dashboard = Dashboard::fromJson(json(body.constData()));
        QVERIFY(!dashboard.subscription);
        // A missing list decodes as an empty one, so readers need no separate check for its
        // presence.
        QVERIFY(dashboard.recentEvents.isEmpty());

        const DashboardInfo info = DashboardInfo::from(dashboard);
        QCOMPARE(info.businessName, QStringLiteral("Studio"));
        QCOMPARE(info.subscriptionStatus, QStringLiteral("INACTIVE"));
        QVERIFY(!info.subscriptionActive);
        QCOMPARE(info.planName, QStringLiteral("No Plan"));
        // The lead-in "Valid until" stays, and only the date after it is replaced by the fallback.
        QCOMPARE(info.validUntil, QStringLiteral("Valid until Not Available"));
        // With no subscription, both the used count and the limit fall back to 0.
        for (const QString &usage : {info.aiPhotoSharingUsage, info.photoSelectionUsage, info.digitalGalleryUsage})
            QCOMPARE(usage, QStringLiteral("0/0"));
    }

    void noDashboardAtAllShowsEveryFallback()
    {
        const DashboardInfo info = DashboardInfo::from(std::nullopt);
        // This flag separates "nothing received yet" from a dashboard that arrived with empty
        // fields, since the texts alone can look the same.
        QVERIFY(!info.loaded);
        QCOMPARE(info.businessName, QStringLiteral("Your Business"));
        QVERIFY(info.businessLogo.isEmpty());
        QCOMPARE(info.teamMembers, QStringLiteral("0 Team Members"));
        QCOMPARE(info.subscriptionStatus, QStringLiteral("INACTIVE"));
        QCOMPARE(info.planName, QStringLiteral("No Plan"));
        QCOMPARE(info.validUntil, QStringLiteral("Valid until Not Available"));
        const QStringList zeros{info.events, info.photos, info.galleries, info.totalProjects,
                                info.upcomingProjects, info.completedProjects, info.totalImages};
        // Counts without a source read as the text "0", not as blanks.
        QCOMPARE(zeros, QStringList(7, QStringLiteral("0")));
    }

    void aFullDashboardFillsEveryText()
    {
        // The adjacent raw strings join into one JSON text. The end date is 23:30 UTC on 31
        // January, which is already 1 February in zones more than half an hour ahead, so a
        // conversion to local time would show up as a wrong day.
        const Dashboard dashboard = Dashboard::fromJson(json(
            R"({)"
            R"("business": {"id": "b1", "name": "Lumen", "logo": "http://x/logo.png", "member_count": 7},)"
            R"("event_stats": {"total_events": 20, "upcoming_events": 4, "recent_events": 5, "completed_events": 9},)"
            R"("gallery_stats": {"total_galleries": 11, "total_photos": 364, "ai_galleries": 1,)"
            R"("selection_galleries": 2, "published_galleries": 3},)"
            R"("subscription": {"plan_name": "Professional", "status": "active", "is_active": true,)"
            R"("end_date": "2026-01-31T23:30:00Z",)"
            R"("ai_photo_sharing_limit": -1, "ai_photo_sharing_used": 2,)"
            R"("photo_selection_limit": -1, "photo_selection_used": 3,)"
            R"("digital_gallery_limit": 10, "digital_gallery_used": 4}})"));
        const DashboardInfo info = DashboardInfo::from(dashboard);
        QCOMPARE(info.businessName, QStringLiteral("Lumen"));
        QCOMPARE(info.businessLogo, QStringLiteral("http://x/logo.png"));
        QCOMPARE(info.teamMembers, QStringLiteral("7 Team Members"));
        QCOMPARE(QStringList({info.events, info.photos, info.galleries}),
                 QStringList({"20", "364", "11"}));
        // Two figures are shown under two names each: total_events gives both events and
        // totalProjects, and total_photos gives both photos and totalImages.
        QCOMPARE(QStringList({info.totalProjects, info.upcomingProjects, info.completedProjects, info.totalImages}),
                 QStringList({"20", "4", "9", "364"}));
        // The status is put in capitals for display: "active" becomes "ACTIVE".
        QCOMPARE(info.subscriptionStatus, QStringLiteral("ACTIVE"));
        QVERIFY(info.subscriptionActive);
        QCOMPARE(info.planName, QStringLiteral("Professional"));
        // The day as written, whatever the local time zone.
        QCOMPARE(info.validUntil, QStringLiteral("Valid until Jan 31, 2026"));
        // -1 reads "Unlimited" for selection and digital galleries, but not for AI sharing.
        QCOMPARE(info.aiPhotoSharingUsage, QStringLiteral("2/-1"));
        QCOMPARE(info.photoSelectionUsage, QStringLiteral("Unlimited"));
        // With a real limit the text is the used count and then the limit: 4 used of 10.
        QCOMPARE(info.digitalGalleryUsage, QStringLiteral("4/10"));
    }

    void aLogoThatIsNoTextShowsTheIcon()
    {
        const Dashboard dashboard = Dashboard::fromJson(json(R"({"business": {"logo": 12}})"));
        // The logo is kept as the raw JSON value, so a number here does not fail the decoding as a
        // wrong kind does in other fields. Only the display step turns it into an empty text.
        QCOMPARE(dashboard.business->logo, QJsonValue(12));
        QVERIFY(DashboardInfo::from(dashboard).businessLogo.isEmpty());
        QVERIFY(Dashboard::fromJson(json(R"({"business": {"logo": null}})")).business->logo.isNull());
    }

    void recentEventsAreDecodedInOrder()
    {
        // The id "p2" comes twice and ahead of "p1", so sorting the list or dropping duplicates
        // would break the checks below.
        QJsonObject body{{"recent_events", QJsonArray{project("p2", "Second"), project("p1", "First"),
                                                       project("p2", "Second again")}}};
        const Dashboard dashboard = Dashboard::fromJson(body);
        QCOMPARE(dashboard.recentEvents.size(), 3);
        QCOMPARE(dashboard.recentEvents.at(0).title, QStringLiteral("Second"));
        QCOMPARE(dashboard.recentEvents.at(1).id, QStringLiteral("p1"));
        QCOMPARE(dashboard.recentEvents.at(2).title, QStringLiteral("Second again"));
        QCOMPARE(dashboard.recentEvents.at(1).photoCount, 120);

        // Written back: every present record under its key, the list always.
        const QJsonObject written = dashboard.toJson();
        // The body had only the list, so no keys are written for the business, the statistics or
        // the subscription.
        QCOMPARE(written.keys(), QStringList{"recent_events"});
        QCOMPARE(written.value("recent_events").toArray().size(), 3);
        QCOMPARE(written.value("recent_events").toArray().at(1).toObject().value("id").toString(),
                 QStringLiteral("p1"));
        // Even a dashboard that was never filled writes the list, as an empty array.
        QCOMPARE(Dashboard().toJson(), QJsonObject({{"recent_events", QJsonArray()}}));
        // A null in place of the list is accepted and reads as empty, unlike the object in the
        // failing cases below.
        QVERIFY(Dashboard::fromJson(json(R"({"recent_events": null})")).recentEvents.isEmpty());
    }

    void aValueOfTheWrongKindFailsTheDecoding_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("business as text") << QByteArray(R"({"business": "Lumen"})");
        // Digits in quotes are not converted to a number.
        QTest::newRow("count as text") << QByteArray(R"({"event_stats": {"total_events": "20"}})");
        QTest::newRow("recent events as object") << QByteArray(R"({"recent_events": {"id": "p1"}})");
        // The check reaches into the list: the array itself is fine, but its element is not an
        // object.
        QTest::newRow("recent event as text") << QByteArray(R"({"recent_events": ["p1"]})");
        // A fraction is refused, not rounded or cut to 1.
        QTest::newRow("limit with a fraction") << QByteArray(R"({"subscription": {"photo_selection_limit": 1.5}})");
        QTest::newRow("active as text") << QByteArray(R"({"subscription": {"is_active": "true"}})");
    }
    void aValueOfTheWrongKindFailsTheDecoding()
    {
        QFETCH(QByteArray, body);
        // One bad value fails the whole decoding, so callers get an exception and never a
        // half-filled dashboard.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Dashboard::fromJson(json(body.constData())));
    }

    void anEmptySubscriptionTakesItsDefaults()
    {
        // With no keys at all, texts stay unset, flags are false and numbers are 0, and nothing
        // throws.
        const Subscription s = Subscription::fromJson({});
        QVERIFY(!s.planName && !s.status && !s.endDate);
        QVERIFY(!s.isActive && !s.hasLogoWatermark && !s.digitalGalleryAvailable);
        QCOMPARE(s.photoSelectionLimit, 0);
        QCOMPARE(s.aiPhotoSharingUsed, 0);
        const QJsonObject written = s.toJson();
        // Unlike the dashboard, a subscription writes its 20 keys whether or not they hold a
        // value, with null for an unset text. A new field changes this number.
        QCOMPARE(written.size(), 20);
        QVERIFY(written.value("plan_name").isNull());
        QCOMPARE(written.value("digital_gallery_limit"), QJsonValue(0));
        // Reading the written form and writing it again gives the same object, so the nulls are
        // read back as unset values.
        QCOMPARE(Subscription::fromJson(written).toJson(), written);
    }

    void datesAreWrittenAsMonthDayYear_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date") << "2025-03-05" << "Mar 05, 2025";
        // One minute before midnight UTC is already the next year in zones ahead of it; the
        // expected day is the one written in the text.
        QTest::newRow("UTC time late in the day") << "2025-12-31T23:59:00Z" << "Dec 31, 2025";
        QTest::newRow("offset and milliseconds") << "2025-07-04T10:00:00.250+05:30" << "Jul 04, 2025";
        QTest::newRow("no zone") << "2025-11-09T08:00:00" << "Nov 09, 2025";
        // Only the year-first form is read. Guessing at this one could swap the day and the month.
        QTest::newRow("day first") << "05/03/2025" << "Date not available";
        // The form is right but the calendar has no such day, so the fallback is shown and the
        // date does not roll over into March.
        QTest::newRow("no such day") << "2025-02-30" << "Date not available";
        QTest::newRow("words") << "soon" << "Date not available";
        QTest::newRow("empty") << "" << "Date not available";
    }
    void datesAreWrittenAsMonthDayYear()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QCOMPARE(HomeText::date(value, QStringLiteral("Date not available")), shown);
        // The caller chooses the fallback, and a missing value gets it just as an unreadable one
        // does.
        QCOMPARE(HomeText::date(std::nullopt, QStringLiteral("-")), QStringLiteral("-"));
    }

    void recentProjectCardsShowTheirFallbacks()
    {
        Project bare;
        bare.id = QStringLiteral("p0");
        // A date that is present but unreadable, so the card has to fall back after a failed
        // reading and not merely because the value is missing.
        bare.date = QStringLiteral("tomorrow");
        Project full = Project::fromJson(project("p1", "Wedding"));
        // The other cards are copies of the full one with a few fields changed, so a difference in
        // their texts or colours comes from those fields.
        Project pending = full;
        pending.statusName = QStringLiteral("PENDING");
        pending.venue = QStringLiteral("Old Mill");
        pending.city.reset();
        Project cancelled = full;
        cancelled.statusName = QStringLiteral("Cancelled");
        Project scheduled = full;
        scheduled.statusName = QStringLiteral("scheduled");

        RecentEventsModel model;
        // The position in this list is the row number used below: 0 is the bare project, 1
        // completed, 2 pending, 3 cancelled and 4 scheduled.
        model.setProjects({bare, full, pending, cancelled, scheduled});
        auto role = [&model](int row, int role) { return model.data(model.index(row), role); };
        QCOMPARE(role(0, RecentEventsModel::TitleRole).toString(), QStringLiteral("Unnamed Event"));
        QCOMPARE(role(0, RecentEventsModel::StatusTextRole).toString(), QStringLiteral("Unknown"));
        QCOMPARE(role(0, RecentEventsModel::DateTextRole).toString(), QStringLiteral("Date not available"));
        QCOMPARE(role(0, RecentEventsModel::PlaceTextRole).toString(), QStringLiteral("No venue, No city"));
        // A project without a gallery count shows 0 instead of leaving the number out.
        QCOMPARE(role(0, RecentEventsModel::GalleriesTextRole).toString(), QStringLiteral("0 Galleries"));
        QCOMPARE(role(1, RecentEventsModel::TitleRole).toString(), QStringLiteral("Wedding"));
        QCOMPARE(role(1, RecentEventsModel::DateTextRole).toString(), QStringLiteral("Mar 05, 2025"));
        QCOMPARE(role(1, RecentEventsModel::PlaceTextRole).toString(), QStringLiteral("Old Mill, Pune"));
        QCOMPARE(role(1, RecentEventsModel::PhotosTextRole).toString(), QStringLiteral("120 Photos"));
        QCOMPARE(role(1, RecentEventsModel::GalleriesTextRole).toString(), QStringLiteral("3 Galleries"));
        // Venue and city fall back separately, so a missing city does not hide a known venue.
        QCOMPARE(role(2, RecentEventsModel::PlaceTextRole).toString(), QStringLiteral("Old Mill, No city"));

        // The chip's colour by the status name, whatever its letter case.
        const QColor green = role(1, RecentEventsModel::StatusColorRole).value<QColor>();
        const QColor orange = role(2, RecentEventsModel::StatusColorRole).value<QColor>();
        const QColor red = role(3, RecentEventsModel::StatusColorRole).value<QColor>();
        const QColor blue = role(4, RecentEventsModel::StatusColorRole).value<QColor>();
        // A project without a status gets the same colour as a scheduled one.
        QCOMPARE(role(0, RecentEventsModel::StatusColorRole).value<QColor>(), blue);
        // The checks compare the colour channels with each other, not with fixed values, so a
        // shade may change as long as it still reads as the same colour.
        QVERIFY(green.green() > green.red() && green.green() > green.blue());
        QVERIFY(red.red() > red.green() && red.red() > red.blue());
        QVERIFY(blue.blue() > blue.red() && blue.blue() > blue.green());
        QVERIFY(orange.red() > orange.green() && orange.green() > orange.blue());
    }

    void theProfileShowsItsFallbacks()
    {
        const ProfileInfo none = ProfileInfo::from(Profile{});
        // An empty profile still counts as loaded; only the absence of a profile, checked below,
        // does not.
        QVERIFY(none.loaded);
        QCOMPARE(none.nameText, QStringLiteral("Not set"));
        // The display text and the editable name are separate: a view shows "Not set", while the
        // name stays empty so that the fallback cannot be taken for a real name.
        QVERIFY(none.name.isEmpty());
        QVERIFY(none.initial.isEmpty());
        QCOMPARE(none.emailText, QStringLiteral("Not set"));
        QVERIFY(!none.hasPhone);
        QCOMPARE(none.idText, QStringLiteral("ID: Not available"));
        QVERIFY(!ProfileInfo::from(std::nullopt).loaded);

        Profile p;
        p.id = QStringLiteral("u-1");
        // The spaces around the name and the accented first letter are deliberate: the initial has
        // to skip the spaces and still be raised correctly, from "é" to "É".
        p.name = QStringLiteral("  élodie Marsh ");
        p.email = QStringLiteral("e@x.test");
        p.countryCode = QStringLiteral("+91");
        p.phoneNumber = QStringLiteral("9876543210");
        const ProfileInfo full = ProfileInfo::from(p);
        QCOMPARE(full.initial, QStringLiteral("É"));
        QCOMPARE(full.name, *p.name); // the field holds the name as it is
        QCOMPARE(full.emailText, QStringLiteral("e@x.test"));
        QVERIFY(full.hasPhone);
        // The country code and the number are joined by one space.
        QCOMPARE(full.phone, QStringLiteral("+91 9876543210"));
        QCOMPARE(full.idText, QStringLiteral("ID: u-1"));
    }
};

QTEST_GUILESS_MAIN(DashboardRecordsTest)
#include "DashboardRecordsTest.moc"
