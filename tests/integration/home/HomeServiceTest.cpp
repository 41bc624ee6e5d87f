// The home data against the stand-in service, with the program's own registrations and route
// table (no screens are drawn): the demo studio's dashboard and profile, the display-name
// change and the password change, and what happens when the service does not answer.

#include "app/auth/AuthController.h"
#include "app/home/HomeController.h"
#include "app/kit/Notifier.h"
#include "app/navigation/Navigator.h"
#include "app/routes/AppPages.h"
#include "app/startup/InitialBindings.h"
#include "core/Registry.h"
#include "support/ServiceProcess.h"
#include "support/TaskWait.h"
#include "support/app/AppUnderTest.h"

#include <QJsonArray>
#include <QTest>

using namespace pivra;
using namespace std::chrono_literals;

class HomeServiceTest : public QObject
{
    Q_OBJECT

    test::ServiceProcess service;

    HomeController *home() { return ServiceRegistry::instance().find<HomeController>(); }
    Notifier *notifier() { return Notifier::instance(); }

    // Drops the next requests to `path` without an answer (Qt repeats once after a drop).
    void dropNext(const QString &path, const QString &method = QStringLiteral("GET"))
    {
        QCOMPARE(service.dev("POST", QStringLiteral("faults"),
                             {{"path", path}, {"method", method}, {"drop", true}, {"count", 2}})
                     .status,
                 201);
    }
    // Checks only what accepted, refused and unanswered changes have in common: a notice is up and
    // the overlay is gone. The caller then checks which notice it is.
    void changePassword(const QString &current, const QString &fresh)
    {
        test::waitForTask(home()->submitPasswordChangeTask(current, fresh), 60s);
        QVERIFY(home()->passwordNoticeVisible());
        QVERIFY(!notifier()->overlayVisible());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(service.start(), qPrintable(service.errorText()));
        test::useService(service);
        // Registrations and routes must be in place before the first navigation, because opening
        // /home brings the controller into the registry.
        InitialBindings::dependencies();
        Navigator::instance()->setRoutes(AppPages::routes());

        const auto [access, refresh] = service.signIn();
        QVERIFY(!access.isEmpty());
        // Saved before /home opens, since the first load starts with the route and needs the
        // account.
        test::waitForTask(AuthController::to()->saveCredentials(access, refresh, Profile{}));
        Navigator::instance()->offAllNamed(QStringLiteral("/home"));
        // home() can be null until this passes, and the next line dereferences it.
        QTRY_VERIFY(ServiceRegistry::instance().isRegistered<HomeController>());
        // The route started this load, so there is no task to wait for and the flag is polled
        // instead.
        QTRY_VERIFY_WITH_TIMEOUT(!home()->isLoading(), 20000);
    }

    void cleanupTestCase() { ServiceRegistry::instance().clear(); }

    // A fault that was not used up would otherwise hit the requests of the next slot.
    void cleanup() { service.dev("DELETE", QStringLiteral("faults")); }

    void theDashboardShowsTheDemoStudio()
    {
        QVERIFY(home()->dashboard());
        const QJsonObject state = service.dev("GET", QStringLiteral("state")).json.object();
        const DashboardInfo info = home()->dashboardInfo();
        QCOMPARE(info.businessName, QStringLiteral("Lumen & Co. Studio"));
        QVERIFY2(info.businessLogo.startsWith(service.rootUrl().toString() + QStringLiteral("media/")),
                 qPrintable(info.businessLogo));
        QCOMPARE(service.request("GET", QUrl(info.businessLogo)).status, 200);
        // Also guards the dereference of memberCount in the next comparison.
        QVERIFY(home()->dashboard()->business->memberCount.value_or(0) > 0);
        QCOMPARE(info.teamMembers,
                 QString::number(qint64(*home()->dashboard()->business->memberCount)) + QStringLiteral(" Team Members"));

        QCOMPARE(info.subscriptionStatus, QStringLiteral("ACTIVE"));
        QVERIFY(info.subscriptionActive);
        QCOMPARE(info.planName, QStringLiteral("Professional"));
        QVERIFY(info.validUntil != QStringLiteral("Valid until Not Available"));
        // The usage as the subscription endpoint counts it.
        const Subscription &s = *home()->dashboard()->subscription;
        // A limit of -1 means no limit. Otherwise 12 used of 50 reads "12/50".
        QCOMPARE(info.digitalGalleryUsage,
                 s.digitalGalleryLimit == -1 ? QStringLiteral("Unlimited")
                                             : QStringLiteral("%1/%2").arg(s.digitalGalleryUsed).arg(s.digitalGalleryLimit));
        QVERIFY(s.digitalGalleryUsed > 0);

        // Counted from the service's state, not from the dashboard answer under test.
        const int projects = int(state.value("project_ids").toArray().size());
        QCOMPARE(info.totalProjects, QString::number(projects));
        QCOMPARE(info.events, info.totalProjects);
        QVERIFY(info.totalImages.toInt() >= 300); // the digital gallery alone has 300
        QCOMPARE(home()->recentEvents()->rowCount(), 5);
        for (int row = 0; row < 5; ++row) {
            const QModelIndex at = home()->recentEvents()->index(row);
            QVERIFY(!home()->recentEvents()->data(at, RecentEventsModel::ProjectIdRole).toString().isEmpty());
            QVERIFY(home()->recentEvents()->data(at, RecentEventsModel::DateTextRole).toString()
                    != QStringLiteral("Date not available"));
        }

        QCOMPARE(home()->profileInfo().nameText, QStringLiteral("Aarav Mehta"));
        QCOMPARE(home()->profileInfo().emailText, service.demoEmail());
    }

    void theDisplayNameChangeIsKept()
    {
        test::waitForTask(home()->updateProfileNameTask(QStringLiteral("Aarav M. Mehta")), 60s);
        QVERIFY(!notifier()->overlayVisible());
        QCOMPARE(home()->profileInfo().nameText, QStringLiteral("Aarav M. Mehta"));
        // Loads the profile again, so the new name shows only if the service stored it.
        test::waitForTask(home()->refreshHome(), 60s);
        QCOMPARE(home()->profileInfo().nameText, QStringLiteral("Aarav M. Mehta"));
        QCOMPARE(home()->profileInfo().initial, QStringLiteral("A"));

        // Refused, or not answered at all: the overlay goes and the name stays.
        QCOMPARE(service.dev("POST", QStringLiteral("faults"),
                             {{"path", "user/profile"}, {"method", "PATCH"}, {"status", 500}})
                     .status,
                 201);
        test::waitForTask(home()->updateProfileNameTask(QStringLiteral("Refused")), 60s);
        QVERIFY(!notifier()->overlayVisible());
        QCOMPARE(home()->profileInfo().nameText, QStringLiteral("Aarav M. Mehta"));
        dropNext(QStringLiteral("user/profile"), QStringLiteral("PATCH"));
        test::waitForTask(home()->updateProfileNameTask(QStringLiteral("Unanswered")), 60s);
        QVERIFY(!notifier()->overlayVisible());
        QCOMPARE(home()->profileInfo().nameText, QStringLiteral("Aarav M. Mehta"));
        // A failed name change is silent: neither the refusal nor the drop leaves a notice up.
        QVERIFY(!notifier()->noticeVisible());
    }

    void thePasswordChangesOnlyWithTheCurrentPassword()
    {
        const QString fresh = QStringLiteral("Another#2026");
        changePassword(QStringLiteral("not-the-password"), fresh);
        QCOMPARE(home()->passwordNoticeTitle(), QStringLiteral("Password Update Failed!"));
        QCOMPARE(home()->passwordNoticeMessage(), QStringLiteral("Password change failed!"));
        QVERIFY(!home()->passwordNoticeSuccess());
        // An empty access token means the sign-in failed, so the service did not take over the new
        // password.
        QVERIFY(!service.signIn(service.demoEmail(), fresh).first.size());

        changePassword(service.demoPassword(), fresh);
        QCOMPARE(home()->passwordNoticeTitle(), QStringLiteral("Password Update"));
        QCOMPARE(home()->passwordNoticeMessage(), QStringLiteral("Password changed successfully!"));
        QVERIFY(home()->passwordNoticeSuccess());
        // Asked both ways: the new password signs in and the old one no longer does.
        QVERIFY(!service.signIn(service.demoEmail(), fresh).first.isEmpty());
        QVERIFY(service.signIn(service.demoEmail(), service.demoPassword()).first.isEmpty());

        // No answer: the overlay goes and the failure shows.
        dropNext(QStringLiteral("user/password/change"), QStringLiteral("POST"));
        // `fresh` is the valid password by now, which leaves the dropped answer as the only cause
        // of failure.
        changePassword(fresh, QStringLiteral("Third#2026x"));
        QCOMPARE(home()->passwordNoticeTitle(), QStringLiteral("Password Update Failed!"));
        QCOMPARE(home()->passwordNoticeMessage(), QStringLiteral("Password change failed!"));
    }

    void aRefreshWithoutAnyAnswerEndsLoading()
    {
        // Both requests have to be dropped, as a single answer would still fill the dashboard or
        // the profile.
        dropNext(QStringLiteral("dashboard"));
        dropNext(QStringLiteral("user/profile"));
        test::waitForTask(home()->refreshHome(), 60s);
        QVERIFY(!home()->isLoading());
        // What an earlier load brought is not kept: after the failed refresh both records are
        // empty and the texts fall back.
        QVERIFY(!home()->dashboard());
        QVERIFY(!home()->profile());
        QCOMPARE(home()->dashboardInfo().planName, QStringLiteral("No Plan"));
        QCOMPARE(home()->recentEvents()->rowCount(), 0);

        // The next refresh with answers brings everything back.
        service.dev("DELETE", QStringLiteral("faults"));
        test::waitForTask(home()->refreshHome(), 60s);
        QVERIFY(home()->dashboard() && home()->profile());
        QCOMPARE(home()->recentEvents()->rowCount(), 5);
    }
};

// Runs on a QCoreApplication, whose event loop is enough for the requests and the coroutines.
QTEST_GUILESS_MAIN(HomeServiceTest)
#include "HomeServiceTest.moc"
