// The home controller's data work against a small local server that answers as the test
// says: loading the dashboard and profile side by side (also when a request gets no answer),
// putting an updated project in every list, the name update and the password change.

#include "app/home/HomeController.h"
#include "app/kit/Notifier.h"
#include "app/projects/ProjectController.h"
#include "core/Registry.h"
#include "data/api/ApiClient.h"
#include "support/LoopbackHttpServer.h"
#include "support/TaskWait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace pivra;
using namespace pivra::test;
using namespace std::chrono_literals;

namespace {

// An answer, or none at all (the connection stays open until the client gives up).
using Answer = std::optional<RawResponse>;

// Wraps the data in the envelope the client expects: a result flag, a message and the data itself.
// The status is not named here, so RawResponse's default applies.
RawResponse ok(const QJsonValue &data)
{
    return {.body = QJsonDocument(QJsonObject{{"result", true}, {"message", "Done."}, {"data", data}}).toJson()};
}

// The same envelope for a refusal, with a null data value and the caller's status. The error code
// is fixed, so rows built with this differ only in status and message.
RawResponse failure(int status, const QString &message)
{
    return {.status = status,
            .body = QJsonDocument(QJsonObject{{"result", false}, {"message", message},
                                              {"error_code", "invalid_password"}, {"data", QJsonValue()}})
                        .toJson()};
}

// Status and date are fixed, so two projects made with the same id differ in nothing but their
// title. The replacement test relies on that.
QJsonObject project(const QString &id, const QString &title)
{
    return {{"id", id}, {"title", title}, {"status_name", "scheduled"}, {"date", "2025-03-05"}};
}

QJsonObject profile(const QString &name)
{
    return {{"id", "u-1"}, {"name", name}, {"email", "demo@pivra.test"}};
}

} // namespace

// Lets an optional answer travel as a QTest data column and be fetched back. The macro specialises
// a Qt template, so it has to stand at global scope, outside the unnamed namespace, and before the
// first use in the class.
Q_DECLARE_METATYPE(std::optional<pivra::test::RawResponse>)

class HomeControllerTest : public QObject
{
    Q_OBJECT

    LoopbackHttpServer server;
    // The server handler reads these four when a request arrives, not when it is installed. A test
    // can therefore set or change an answer at any point before the request it is meant for.
    Answer dashboardAnswer;
    Answer profileAnswer;
    Answer nameAnswer;
    Answer passwordAnswer;

    Notifier *notifier() { return Notifier::instance(); }
    // The request log is not emptied between tests or data rows. Callers note the count before
    // they act and then look at that index to find their own request. The match is by prefix and
    // ignores the method, so reads and updates of the same path are counted together.
    QList<RawRequest> requestsTo(const QByteArray &path) const
    {
        QList<RawRequest> found;
        for (const RawRequest &r : server.requests())
            if (r.path.startsWith("/api/v5/" + path))
                found << r;
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Listening comes first because the client registered below takes its base address from
        // the running server.
        QVERIFY(server.listen());
        server.setHandler([this](const RawRequest &request) -> Answer {
            const QByteArray path = request.path.mid(int(qstrlen("/api/v5/")));
            if (path.startsWith("dashboard/"))
                return dashboardAnswer;
            // Loading and renaming the profile share one path, so only the method tells them
            // apart.
            if (path.startsWith("user/profile/"))
                return request.method == "PATCH" ? nameAnswer : profileAnswer;
            if (path.startsWith("user/password/change/"))
                return passwordAnswer;
            // An empty page, so that a project list loaded from this server starts without rows
            // and holds only what the test adds.
            if (path.startsWith("events/"))
                return RawResponse{.body = R"({"count": 0, "limit": 9, "offset": 0, "results": []})"};
            return RawResponse{.status = 404, .body = "{}"};
        });
        auto &registry = ServiceRegistry::instance();
        registry.put<UserNotifier>(std::make_unique<Notifier>(Notifier::Durations()), {}, true);
        // Short waits: a request without an answer fails within a second.
        registry.put<ApiClient>(std::make_unique<ApiClient>(server.url("/api/v5/"), HttpTimeouts{1s, 1s}), {}, true);
    }

    void cleanupTestCase() { ServiceRegistry::instance().clear(); }

    // Runs before every data row, so an answer changed by one row does not reach the next.
    // Dashboard and profile start out answered. Name and password start out unanswered, so a test
    // that sends either request has to set its answer first or the request runs into the client's
    // timeout.
    void init()
    {
        dashboardAnswer = ok(QJsonObject{{"business", QJsonObject{{"name", "Lumen"}}}});
        profileAnswer = ok(profile("Ada"));
        nameAnswer.reset();
        passwordAnswer.reset();
    }

    // The status column is read only when the dashboard is answered, so the 0 in the unanswered
    // rows has no effect.
    void theLoadingStateEndsWhateverTheAnswers_data()
    {
        QTest::addColumn<bool>("dashboardAnswered");
        QTest::addColumn<int>("dashboardStatus");
        QTest::addColumn<bool>("profileAnswered");
        QTest::addColumn<bool>("dashboardLoaded");
        QTest::addColumn<bool>("profileLoaded");
        QTest::newRow("both answered") << true << 200 << true << true << true;
        QTest::newRow("dashboard refused") << true << 500 << true << false << true;
        QTest::newRow("dashboard without answer") << false << 0 << true << false << true;
        QTest::newRow("nothing answered") << false << 0 << false << false << false;
    }
    void theLoadingStateEndsWhateverTheAnswers()
    {
        QFETCH(bool, dashboardAnswered);
        QFETCH(int, dashboardStatus);
        QFETCH(bool, profileAnswered);
        QFETCH(bool, dashboardLoaded);
        QFETCH(bool, profileLoaded);
        // An answered dashboard with status 200 takes neither branch and keeps the answer set by
        // init().
        if (!dashboardAnswered)
            dashboardAnswer.reset();
        else if (dashboardStatus != 200)
            dashboardAnswer = failure(dashboardStatus, "Broken.");
        if (!profileAnswered)
            profileAnswer.reset();

        HomeController home;
        // The controller counts as loading from construction on, before refreshHome() has been
        // called.
        QVERIFY(home.isLoading());
        QVERIFY(home.profile()); // an empty profile until the first load
        QSignalSpy updates(&home, &HomeController::updated);
        // The wait is much longer than the client's one-second timeouts. An unanswered request
        // therefore fails by itself and refreshHome() finishes, instead of the test giving up
        // first.
        waitForTask(home.refreshHome(), 10s);
        QVERIFY(!home.isLoading());
        QCOMPARE(updates.size(), 2); // loading, then loaded
        QCOMPARE(bool(home.dashboard()), dashboardLoaded);
        // The profile existed before the load, but a failed load leaves none: in the row "nothing
        // answered" this pointer goes from set to null.
        QCOMPARE(bool(home.profile()), profileLoaded);
        // With no data behind them the display texts fall back to fixed wording instead of being
        // empty.
        QCOMPARE(home.dashboardInfo().businessName, dashboardLoaded ? QStringLiteral("Lumen")
                                                                    : QStringLiteral("Your Business"));
        QCOMPARE(home.profileInfo().nameText, profileLoaded ? QStringLiteral("Ada") : QStringLiteral("Not set"));
    }

    void anUpdatedProjectReplacesEveryEntryWithItsId()
    {
        // The id p1 stands in rows 0 and 2 with another project between them, so a replacement
        // that stops at the first match would be noticed.
        dashboardAnswer = ok(QJsonObject{{"recent_events", QJsonArray{project("p1", "Old"), project("p2", "Other"),
                                                                      project("p1", "Old")}}});
        HomeController home;
        waitForTask(home.refreshHome());
        QCOMPARE(home.recentEvents()->rowCount(), 3);
        ProjectController *list = ProjectController::to();
        // The list's own load has to be over before projects are added, or its empty answer could
        // arrive late and replace them.
        QTRY_VERIFY(!list->isLoading());
        // p1 goes in first and p3 second, yet the checks below find p3 at index 0 and p1 at index
        // 1: a new project is put at the front.
        list->addProject(Project::fromJson(project("p1", "Old")));
        list->addProject(Project::fromJson(project("p3", "Third")));

        // Both spies start after the first load, so they count only what the replacement emits.
        QSignalSpy updates(&home, &HomeController::updated);
        QSignalSpy rows(home.recentEvents(), &QAbstractItemModel::dataChanged);
        Project renamed = Project::fromJson(project("p1", "New"));
        // The fixture's JSON has no venue, so finding one afterwards shows that the whole entry
        // was replaced and not just its title.
        renamed.venue = QStringLiteral("Old Mill");
        home.refreshProjectInListsOnUpdate(renamed);

        QCOMPARE(updates.size(), 2); // one notification per replacement
        QCOMPARE(rows.size(), 2);
        // This reference points into the current dashboard. The failed refresh further down drops
        // that dashboard, so the reference must not be read after it.
        const QList<Project> &recent = home.dashboard()->recentEvents;
        QCOMPARE(recent.at(0).title, QStringLiteral("New"));
        QCOMPARE(recent.at(0).venue, QStringLiteral("Old Mill"));
        QCOMPARE(recent.at(1).title, QStringLiteral("Other"));
        QCOMPARE(recent.at(2).title, QStringLiteral("New"));
        // Reads row 2 through the model as a view would, which shows that the model and the
        // dashboard agree on the new title.
        QCOMPARE(home.recentEvents()->data(home.recentEvents()->index(2), RecentEventsModel::TitleRole).toString(),
                 QStringLiteral("New"));
        // And the project list.
        QCOMPARE(list->projects().at(1).title, QStringLiteral("New"));
        QCOMPARE(list->projects().at(0).title, QStringLiteral("Third"));

        // Without a dashboard only the project list changes.
        dashboardAnswer = failure(500, "Broken.");
        waitForTask(home.refreshHome());
        QVERIFY(!home.dashboard());
        // The refresh just above sent its own notifications; clearing them makes the zero below
        // speak for the replacement alone.
        updates.clear();
        home.refreshProjectInListsOnUpdate(Project::fromJson(project("p1", "Newer")));
        QCOMPARE(updates.size(), 0);
        QCOMPARE(home.recentEvents()->rowCount(), 0);
        QCOMPARE(list->projects().at(1).title, QStringLiteral("Newer"));
        // Takes the list controller and its added projects out of the registry so that later tests
        // do not inherit them.
        ServiceRegistry::instance().remove<ProjectController>();
    }

    // The expected errors are listed in the order current, new, confirm; an empty string means
    // that the field is accepted.
    void thePasswordChecks_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("all empty") << "" << "" << ""
                                   << QStringList{"Please enter your current password", "Please enter a new password",
                                                  "Please confirm your password"};
        // The confirmation matches and so gets no error, although the password is too short: each
        // field is judged separately.
        QTest::newRow("7 characters") << "old" << "abcdefg" << "abcdefg"
                                      << QStringList{"", "Password must be at least 8 characters", ""};
        QTest::newRow("8 plain characters") << "old" << "abcdefgh" << "abcdefgh" << QStringList{"", "", ""};
        // Only the case of the last letter differs, so the comparison has to be case-sensitive.
        QTest::newRow("mismatch") << "old" << "abcdefgh" << "abcdefgH"
                                  << QStringList{"", "", "Passwords do not match"};
        // One space is enough as the current password and eight spaces reach the minimum length,
        // so the input must not be trimmed before it is checked.
        QTest::newRow("spaces count") << " " << "        " << "        " << QStringList{"", "", ""};
    }
    void thePasswordChecks()
    {
        QFETCH(QString, current);
        QFETCH(QString, fresh);
        QFETCH(QString, confirm);
        QFETCH(QStringList, errors);
        QCOMPARE(QStringList({HomeController::checkCurrentPassword(current), HomeController::checkNewPassword(fresh),
                              HomeController::checkConfirmPassword(confirm, fresh)}),
                 errors);
    }

    void thePasswordChangeReportsItsOutcome_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::newRow("changed") << Answer(ok(QJsonObject{{"result", true}, {"message", "Changed."}})) << true
                                 << "Password changed successfully!";
        // The server's own text is not shown for an error status; the notice carries a fixed
        // message.
        QTest::newRow("wrong current password") << Answer(failure(400, "Old password is incorrect.")) << false
                                                << "Password change failed!";
        // The outer envelope reports success while the data inside reports a refusal. The inner
        // flag decides the outcome, and here the inner message is what the user sees.
        QTest::newRow("refused inside the answer")
            << Answer(ok(QJsonObject{{"result", false}, {"message", "Too similar."}})) << false << "Too similar.";
        QTest::newRow("no answer") << Answer() << false << "Password change failed!";
    }
    void thePasswordChangeReportsItsOutcome()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, success);
        QFETCH(QString, message);
        passwordAnswer = answer;
        HomeController home;
        QSignalSpy emptied(&home, &HomeController::passwordChangeSucceeded);
        QSignalSpy overlay(notifier(), &Notifier::overlayChanged);
        // Earlier rows have already sent password requests, so this count is the index at which
        // the new one will appear.
        const qsizetype before = requestsTo("user/password/change/").size();

        waitForTask(home.submitPasswordChangeTask(QStringLiteral("Current#1"), QStringLiteral("Fresh#2026")), 10s);

        const RawRequest sent = requestsTo("user/password/change/").at(before);
        QCOMPARE(sent.method, QByteArray("POST"));
        // Comparing parsed objects ignores key order but still fails on a missing or an extra
        // field.
        QCOMPARE(QJsonDocument::fromJson(sent.body).object(),
                 QJsonObject({{"old_password", "Current#1"}, {"new_password", "Fresh#2026"}}));
        // The overlay has to change at least twice, to appear and to go away again. The next check
        // makes sure that it ended hidden, also when no answer came.
        QVERIFY(overlay.size() >= 2);
        QVERIFY(!notifier()->overlayVisible());
        QVERIFY(home.passwordNoticeVisible());
        QCOMPARE(home.passwordNoticeSuccess(), success);
        QCOMPARE(home.passwordNoticeTitle(), success ? QStringLiteral("Password Update")
                                                     : QStringLiteral("Password Update Failed!"));
        QCOMPARE(home.passwordNoticeMessage(), message);
        QCOMPARE(emptied.size(), success ? 1 : 0);
    }

    void theNameUpdateKeepsTheOldNameOnFailure_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("saved") << Answer(ok(profile("Grace"))) << "Grace";
        QTest::newRow("refused") << Answer(failure(400, "No.")) << "Ada";
        QTest::newRow("no answer") << Answer() << "Ada";
    }
    void theNameUpdateKeepsTheOldNameOnFailure()
    {
        QFETCH(Answer, answer);
        QFETCH(QString, shown);
        HomeController home;
        // Loads "Ada" first, so that a failed update has an old name to keep.
        waitForTask(home.refreshHome());
        nameAnswer = answer;
        // The refresh above has already logged a read of this path. Counting it in makes the index
        // below point at the update.
        const qsizetype before = requestsTo("user/profile/").size();

        waitForTask(home.updateProfileNameTask(QStringLiteral("Grace")), 10s);

        const RawRequest sent = requestsTo("user/profile/").at(before);
        QCOMPARE(sent.method, QByteArray("PATCH"));
        QCOMPARE(QJsonDocument::fromJson(sent.body).object(), QJsonObject({{"name", "Grace"}}));
        QVERIFY(!notifier()->overlayVisible());
        QCOMPARE(home.profileInfo().nameText, shown);
        QVERIFY(!notifier()->noticeVisible()); // a failure shows nothing else
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included at the end.
QTEST_MAIN(HomeControllerTest)
#include "HomeControllerTest.moc"
