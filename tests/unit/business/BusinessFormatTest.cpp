// The business records as the service sends them, and how the team lists show roles,
// invitation statuses and dates.

#include "app/business/TeamFormat.h"
#include "app/business/TeamListModels.h"
#include "data/api/JsonReader.h"
#include "data/business/Business.h"

#include <QJsonDocument>
#include <QTest>

using namespace pivra;

namespace {

// Checks how business records are read from JSON and written back, and how the team lists turn
// them into text. Test input is JSON text that this helper parses into an object; text that does
// not parse would give an empty object rather than an error, so a typing slip in a literal looks
// like missing fields. Records made from these objects go either through a round trip of
// fromJson() and toJson() or into a list model, whose roles are then read from row 0. The date and
// role rules are also called directly through TeamFormat.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// The class has no data members, so nothing passes from one test to the next and each can be run
// alone.
class BusinessFormatTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void businessKeepsWhatItWasSent()
    {
        const Business full = Business::fromJson(object(R"({
            "id":"b1","name":"Lumen","slug":"lumen","description":" ","website":"lumen.test",
            "email":"hi@lumen.test","phone":"+1 555","logo":"https:\/\/h/logo.png","address":"1 Road",
            "watermark":42,"watermark_position":"bottom-right","timezone":"UTC",
            "created_at":"2025-03-01T10:00:00Z","updated_at":"2025-03-02T10:00:00Z","member_count":6})"));
        // A description of a single space is kept as sent, neither trimmed nor treated as missing.
        QCOMPARE(full.description, QStringLiteral(" "));
        // JSON allows a slash to be written with a backslash before it. Parsing removes the
        // backslash, so the text comes out as a plain address.
        QCOMPARE(full.logoText(), QStringLiteral("https://h/logo.png"));
        QCOMPARE(full.watermarkText(), QStringLiteral("42")); // any value, shown as text
        QCOMPARE(full.memberCount, 6.0);
        // The record is written, read and written again. The two JSON objects match only if no
        // field is lost or changed on the way.
        QCOMPARE(Business::fromJson(full.toJson()).toJson(), full.toJson());

        const Business empty = Business::fromJson(object(R"({"name":null,"logo":null})"));
        // A field sent as null and a field not sent at all both end up empty: name is null in this
        // input, while id and member_count are absent.
        QVERIFY(!empty.id && !empty.name && !empty.memberCount);
        QCOMPARE(empty.logoText(), QString());
        QCOMPARE(empty.toJson().value("logo"), QJsonValue(QJsonValue::Null));
        // Every field is written even when it has no value, as null. The count equals the fifteen
        // keys of the full record above, so a new field in the record changes this number.
        QCOMPARE(empty.toJson().size(), 15);

        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Business::fromJson(object(R"({"name":7})")));
        // A number sent as text is refused, not converted. Null is accepted as missing, but a
        // value of the wrong type throws.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError,
                                 Business::fromJson(object(R"({"member_count":"6"})")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError,
                                 BusinessMember::fromJson(object(R"({"is_active":"yes"})")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError,
                                 BusinessInvitation::fromJson(object(R"({"expires_at":1})")));

        const BusinessMember member = BusinessMember::fromJson(object(
            R"({"id":"m1","user_id":"u1","user_name":"Ana","email":"a@x","role":"admin","joined_at":"2025-01-01T00:00:00Z","is_active":false})"));
        QCOMPARE(member.isActive, false);
        QCOMPARE(BusinessMember::fromJson(member.toJson()).toJson(), member.toJson());
    }

    void datesShowMonthDayYearOrUnknown_data()
    {
        QTest::addColumn<QString>("timestamp");
        QTest::addColumn<QString>("shown");

        QTest::newRow("utc") << "2025-03-01T10:00:00Z"
                             << "Mar 01, 2025";
        // Fractions of a second are accepted and do not round the time up into the next day.
        QTest::newRow("fractions") << "2025-12-31T23:59:59.123Z"
                                   << "Dec 31, 2025";
        // A zone designator is shown in UTC: the next day here.
        QTest::newRow("offset") << "2025-03-01T22:30:00-05:00"
                                << "Mar 02, 2025";
        // Without one, as written.
        QTest::newRow("no zone") << "2025-07-04T23:30:00"
                                 << "Jul 04, 2025";
        // February 29 exists in 2024, so the date is valid. The row for February 30 below must
        // give Unknown instead of rolling over into March.
        QTest::newRow("date only") << "2024-02-29"
                                   << "Feb 29, 2024";
        QTest::newRow("not a timestamp") << "yesterday"
                                         << "Unknown";
        QTest::newRow("impossible date") << "2025-02-30T10:00:00Z"
                                         << "Unknown";
        QTest::newRow("empty") << ""
                               << "Unknown";
    }

    void datesShowMonthDayYearOrUnknown()
    {
        QFETCH(QString, timestamp);
        QFETCH(QString, shown);
        QCOMPARE(TeamFormat::date(timestamp), shown);
    }

    void missingDatesAreUnknown()
    {
        // No value at all is a case of its own, which the table above cannot hold because its
        // column is a plain QString.
        QCOMPARE(TeamFormat::date(std::nullopt), QStringLiteral("Unknown"));
    }

    void roleChips()
    {
        QCOMPARE(TeamFormat::roleChip(QStringLiteral("ADMIN")).text, QStringLiteral("Admin"));
        // The icon is compared with that of the lower-case role, which shows that the role is
        // matched without regard to case.
        QCOMPARE(TeamFormat::roleChip(QStringLiteral("ADMIN")).icon,
                 TeamFormat::roleChip(QStringLiteral("admin")).icon);
        QCOMPARE(TeamFormat::roleChip(QStringLiteral("ADMIN")).tone, QStringLiteral("redDark"));
        QCOMPARE(TeamFormat::roleChip(std::nullopt).text, QStringLiteral("Member"));
        // Unknown roles look like members but keep their own name.
        const auto owner = TeamFormat::roleChip(QStringLiteral("owner"));
        QCOMPARE(owner.text, QStringLiteral("Owner"));
        // The tone is compared with the member chip and not with a fixed name, so members can
        // change colour without breaking this check.
        QCOMPARE(owner.tone, TeamFormat::roleChip(QStringLiteral("member")).tone);
        QCOMPARE(owner.icon, QStringLiteral("person"));
        QCOMPARE(TeamFormat::roleChip(QStringLiteral("viewer")).icon, QStringLiteral("visibility"));
    }

    void invitationStatusExpiryAndCancel_data()
    {
        QTest::addColumn<QJsonObject>("invitation");
        QTest::addColumn<QString>("chip");
        // Expired depends on the date alone, whatever the status. The chip turns to Expired just
        // for a pending invitation, and cancelling needs a pending status whose date has not
        // passed.
        QTest::addColumn<bool>("expired");
        QTest::addColumn<bool>("cancellable");

        // "Now" is 2025-06-01T12:00:00Z below.
        QTest::newRow("pending")
            << object(R"({"status":"pending","expires_at":"2025-06-08T12:00:00Z"})") << "Pending"
            << false << true;
        QTest::newRow("capitals")
            << object(R"({"status":"PENDING","expires_at":"2025-06-08T12:00:00Z"})") << "Pending"
            << false << true;
        // A missing status is shown as Pending, yet it cannot be cancelled, because that needs the
        // status to be really there.
        QTest::newRow("no status")
            << object(R"({"expires_at":"2025-06-08T12:00:00Z"})") << "Pending" << false << false;
        QTest::newRow("accepted") << object(R"({"status":"Accepted"})") << "Accepted" << false
                                  << false;
        QTest::newRow("declined") << object(R"({"status":"declined"})") << "Declined" << false
                                  << false;
        QTest::newRow("cancelled, one spelling") << object(R"({"status":"cancelled"})")
                                                 << "Cancelled" << false << false;
        QTest::newRow("expired pending")
            << object(R"({"status":"pending","expires_at":"2025-06-01T11:59:59Z"})") << "Expired"
            << true << false;
        // Past its date, an answered invitation keeps its own status.
        QTest::newRow("accepted past its date")
            << object(R"({"status":"accepted","expires_at":"2025-01-01T00:00:00Z"})") << "Accepted"
            << true << false;
        QTest::newRow("declined past its date")
            << object(R"({"status":"DECLINED","expires_at":"2025-01-01T00:00:00Z"})") << "Declined"
            << true << false;
        QTest::newRow("cancelled past its date")
            << object(R"({"status":"cancelled","expires_at":"2025-01-01T00:00:00Z"})")
            << "Cancelled" << true << false;
        // An expiry that cannot be read counts as not expired, so the invitation stays open to
        // cancelling.
        QTest::newRow("unreadable expiry")
            << object(R"({"status":"pending","expires_at":"soon"})") << "Pending" << false << true;
    }

    void invitationStatusExpiryAndCancel()
    {
        QFETCH(QJsonObject, invitation);
        QFETCH(QString, chip);
        QFETCH(bool, expired);
        QFETCH(bool, cancellable);

        // The model takes its clock as a function. A fixed noon makes the expiry of 11:59:59
        // exactly one second past on whatever day the test runs.
        InvitationListModel model(
            [] { return QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC); });
        model.setInvitations({BusinessInvitation::fromJson(invitation)});
        const QModelIndex row = model.index(0);
        QCOMPARE(model.data(row, InvitationListModel::StatusTextRole).toString(), chip);
        QCOMPARE(model.data(row, InvitationListModel::ExpiredRole).toBool(), expired);
        QCOMPARE(model.data(row, InvitationListModel::CanCancelRole).toBool(), cancellable);
        if (chip == "Cancelled") // values outside the table are grey
            QCOMPARE(model.data(row, InvitationListModel::StatusToneRole).toString(),
                     QStringLiteral("iconMuted"));
        // None of the rows carries an email, so each one also checks the fallback. The member list
        // uses a different text for the same gap.
        QCOMPARE(model.data(row, InvitationListModel::EmailRole).toString(),
                 QStringLiteral("Unknown"));
    }

    void memberRowsFallBack()
    {
        MemberListModel model;
        // The input leaves out name, email and is_active and has an unreadable date, so one row
        // goes through each fallback at once.
        model.setMembers({BusinessMember::fromJson(
            object(R"({"id":"m1","role":"MANAGER","joined_at":"nope"})"))});
        const QModelIndex row = model.index(0);
        QCOMPARE(model.data(row, MemberListModel::NameRole).toString(), QStringLiteral("Unknown"));
        QCOMPARE(model.data(row, MemberListModel::EmailRole).toString(),
                 QStringLiteral("No email"));
        QCOMPARE(model.data(row, MemberListModel::RoleTextRole).toString(),
                 QStringLiteral("Manager"));
        // The display text gets a capital first letter, while the value role is lower case, even
        // though the service sent MANAGER.
        QCOMPARE(model.data(row, MemberListModel::RoleValueRole).toString(),
                 QStringLiteral("manager"));
        QCOMPARE(model.data(row, MemberListModel::JoinedRole).toString(),
                 QStringLiteral("Unknown"));
        // Without is_active the member counts as inactive.
        QCOMPARE(model.data(row, MemberListModel::StatusTextRole).toString(),
                 QStringLiteral("Inactive"));
    }
};

QTEST_GUILESS_MAIN(BusinessFormatTest)
#include "BusinessFormatTest.moc"
