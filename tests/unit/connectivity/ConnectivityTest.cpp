/*
 * Drives a ConnectivityController through lost and regained internet and reads the result from the
 * Navigator's route stack. Each test calls start() to put a controller in the service registry,
 * sets an opening route, changes the fields of the fake probe and compares route names. Checks
 * begin either directly, through an awaited checkInternet(), or indirectly, through a change
 * report, a back action or the first-check timer; the indirect ones finish later, so their results
 * are polled with QTRY macros. Navigator and registry are process-wide, so init() and cleanup()
 * reset what the tests share.
 */
#include "app/connectivity/ConnectivityController.h"
#include "app/navigation/Navigator.h"
#include "core/Async.h"
#include "core/Registry.h"
#include "support/TaskWait.h"

#include <QSignalSpy>
#include <QTest>

using namespace pivra;
using namespace std::chrono_literals;

namespace {

// The reachability probe, answered by the test.
struct FakeProbe
{
    bool reachable = true;
    bool throws = false;
    // A pause above zero holds the answer back, so a test can see isChecking() while it is true.
    std::chrono::milliseconds pause = 0ms;
    int calls = 0;

    // The answer fields are read after the pause, so a test may still change the outcome while a
    // check is waiting.
    QCoro::Task<ProbeResult> probe()
    {
        // Counted on entry, so a probe that later throws is counted too.
        ++calls;
        if (pause.count() > 0)
            co_await delay(pause);
        if (throws)
            throw std::runtime_error("probe broke");
        co_return ProbeResult{reachable, reachable ? QString() : QStringLiteral("unreachable")};
    }
};

QStringList stack()
{
    return Navigator::instance()->routeNames();
}

} // namespace

// How the monitor covers and uncovers the screens, with the probe answered by the test.
class ConnectivityTest : public QObject
{
    Q_OBJECT

    FakeProbe fake;
    // Not owned: start() hands the object to the registry and keeps this pointer for the test.
    ConnectivityController *controller = nullptr;

    // The default of one hour keeps the scheduled check out of a test's run, so the probe calls it
    // counts are those it caused.
    void start(std::chrono::milliseconds firstCheck = 1h)
    {
        ConnectivityController::Options options;
        // Reads the member at call time, so changes made to the fake after start() take effect.
        options.probe = [this] {
            return fake.probe();
        };
        options.firstCheck = firstCheck;
        options.watchPlatform = false;
        controller = ServiceRegistry::instance().put<ConnectivityController>(
            std::make_unique<ConnectivityController>(options), {}, true);
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test runs all test functions on one object, so the last test's answers and call count
        // would otherwise carry over.
        fake = FakeProbe();
        QList<RouteDefinition> routes;
        for (const char *name : {"/home", "/login", "/splash", "/project"})
            routes.append({.name = QString::fromLatin1(name),
                           .screen = QUrl(QStringLiteral("qrc:/none.qml"))});
        // The refusal belongs to the route: goingBackIsRefusedAndStartsACheck() relies on
        // userBack() returning false here.
        routes.append({.name = QStringLiteral("/no-connectivity"),
                       .screen = QUrl(QStringLiteral("qrc:/none.qml")),
                       .refusesUserBack = true});
        Navigator::instance()->setRoutes(routes);
    }

    void cleanup()
    {
        ServiceRegistry::instance().clear();
        controller = nullptr;
    }

    void lostOnHomeCoversItAndRestoreUncoversIt()
    {
        start();
        Navigator::instance()->offAllNamed(QStringLiteral("/home"));
        Navigator::instance()->toNamed(QStringLiteral("/project"));
        fake.reachable = false;
        controller->onConnectivityChanged({QStringLiteral("none")});
        QTRY_COMPARE(stack(), (QStringList{"/home", "/project", "/no-connectivity"}));
        QVERIFY(!controller->isConnected());

        // Further failures only keep the flag down: one cover at a time.
        controller->onConnectivityChanged({QStringLiteral("wifi")});
        // The first report cost one probe and this one makes two; waiting for the count shows that
        // the second report led to a probe as well.
        QTRY_COMPARE(fake.calls, 2);
        QCOMPARE(stack(), (QStringList{"/home", "/project", "/no-connectivity"}));

        fake.reachable = true;
        QVERIFY(test::waitForTask(controller->checkInternet()));
        QCOMPARE(stack(), (QStringList{"/home", "/project"}));
        QVERIFY(controller->isConnected());
        // A success with nothing covered changes nothing.
        QVERIFY(test::waitForTask(controller->checkInternet()));
        QCOMPARE(stack(), (QStringList{"/home", "/project"}));
    }

    // Unlike a covered /home, a covered /login is not uncovered: the whole stack is replaced by
    // /splash.
    void lostOnTheSignInScreenRestartsAtTheSplash()
    {
        start();
        Navigator::instance()->offAllNamed(QStringLiteral("/login"));
        fake.reachable = false;
        QVERIFY(!test::waitForTask(controller->checkInternet()));
        QCOMPARE(stack(), (QStringList{"/login", "/no-connectivity"}));
        fake.reachable = true;
        QVERIFY(test::waitForTask(controller->checkInternet()));
        QCOMPARE(stack(), QStringList{"/splash"});
    }

    void openedFromTheSplashRunsTheCallbackThenGoesBack()
    {
        start();
        Navigator::instance()->offAllNamed(QStringLiteral("/splash"));
        int runs = 0;
        QString topWhenRun;
        ConnectivityController::openWithCallback([&] {
            ++runs;
            topWhenRun = Navigator::instance()->currentRoute();
        });
        QCOMPARE(stack(), (QStringList{"/splash", "/no-connectivity"}));

        fake.reachable = false;
        QVERIFY(!test::waitForTask(controller->checkInternet()));
        // A failed check leaves the callback waiting for a later success.
        QCOMPARE(runs, 0);
        fake.reachable = true;
        controller->onConnectivityChanged({QStringLiteral("ethernet")});
        QTRY_COMPARE(stack(), QStringList{"/splash"});
        QCOMPARE(runs, 1);
        // The callback ran before the cover was removed, so it still saw /no-connectivity on top.
        QCOMPARE(topWhenRun, QStringLiteral("/no-connectivity"));

        // The callback is spent: a later cover of the splash restarts instead.
        Navigator::instance()->toNamed(QStringLiteral("/no-connectivity"));
        QVERIFY(test::waitForTask(controller->checkInternet()));
        QCOMPARE(runs, 1);
        QCOMPARE(stack(), QStringList{"/splash"});
    }

    void goingBackIsRefusedAndStartsACheck()
    {
        start();
        Navigator::instance()->offAllNamed(QStringLiteral("/home"));
        fake.reachable = false;
        QVERIFY(!test::waitForTask(controller->checkInternet()));
        const int callsBefore = fake.calls;

        fake.pause = 200ms;
        QSignalSpy checking(controller, &ConnectivityController::isCheckingChanged);
        QVERIFY(!Navigator::instance()->userBack()); // Escape, the mouse's back button
        QCOMPARE(stack(), (QStringList{"/home", "/no-connectivity"}));
        QTRY_VERIFY(controller->isChecking());
        QTRY_VERIFY(!controller->isChecking());
        QCOMPARE(fake.calls, callsBefore + 1);
        QCOMPARE(stack(), (QStringList{"/home", "/no-connectivity"}));

        // The screen's own back arrow reports a refused back action the same way.
        controller->onPopInvokedWithResult(false);
        QTRY_VERIFY(controller->isChecking());
        // Set while the probe is still pausing, so the check already under way succeeds.
        fake.reachable = true;
        QTRY_COMPARE(stack(), QStringList{"/home"});
        QVERIFY(!controller->isChecking());
        // Two checks, each switching the flag on and off, give 2 x 2 = 4 signals; the check made
        // before the spy existed is not among them.
        QCOMPARE(checking.count(), 4);
    }

    void theFirstCheckRunsAfterItsDelay()
    {
        // Set before start(), because the timer decides when the probe runs.
        fake.reachable = false;
        start(50ms);
        Navigator::instance()->offAllNamed(QStringLiteral("/home"));
        QCOMPARE(fake.calls, 0);
        QTRY_COMPARE(fake.calls, 1);
        QTRY_COMPARE(stack(), (QStringList{"/home", "/no-connectivity"}));
    }

    // An exception from the probe ends as a plain false from checkInternet(), with the same cover
    // as an unreachable answer.
    void aProbeThatBreaksCountsAsNoInternet()
    {
        start();
        Navigator::instance()->offAllNamed(QStringLiteral("/home"));
        fake.throws = true;
        QVERIFY(!test::waitForTask(controller->checkInternet()));
        QVERIFY(!controller->isConnected());
        QCOMPARE(stack(), (QStringList{"/home", "/no-connectivity"}));
    }
};

QTEST_MAIN(ConnectivityTest)
#include "ConnectivityTest.moc"
