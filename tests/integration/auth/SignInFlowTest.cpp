/*
 * Runs the app's controllers in a process without a GUI and checks where they lead by reading the
 * navigator's route stack, the token storage and the log of requests. The test functions share one
 * app, one service process and one settings folder, and init() resets just the request log and the
 * probe. Tokens, cache, notices and the current route therefore carry over from one function to
 * the next. Qt Test runs the slots in the order they are declared, and several of them rely on it:
 * the first needs an empty store, and later ones start from the sign-in that an earlier one left
 * behind.
 */
#include "app/auth/AuthController.h"
#include "app/auth/LoginController.h"
#include "app/connectivity/AppController.h"
#include "app/connectivity/ConnectivityController.h"
#include "app/home/HomeController.h"
#include "app/kit/AppDialogs.h"
#include "app/kit/Notifier.h"
#include "app/navigation/Navigator.h"
#include "app/routes/AppPages.h"
#include "app/startup/InitialBindings.h"
#include "core/AppSettings.h"
#include "core/InMemoryCacheService.h"
#include "core/Registry.h"
#include "data/auth/ApiAuthProvider.h"
#include "data/auth/ApiAuthRepository.h"
#include "data/auth/Storage.h"
#include "data/auth/TokenStorage.h"
#include "AppAgainstService.h"
#include "support/ApiRequestLog.h"
#include "support/FakeSecureStore.h"
#include "support/ServiceProcess.h"
#include "support/TaskWait.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pivra;
using namespace std::chrono_literals;

namespace {

// Bottom route first, so a route opened over another is the last entry. Comparing the whole list
// also catches a route that should have been removed underneath.
QStringList stack()
{
    return Navigator::instance()->routeNames();
}

// The reachability probe, answered by the test.
struct FakeProbe
{
    bool reachable = true;
    // Finishes without suspending, so a check gets its answer at once. The flag is read at the
    // moment of the call, and a test must therefore set it before it starts the check.
    QCoro::Task<ProbeResult> probe()
    {
        co_return ProbeResult{reachable, reachable ? QString() : QStringLiteral("off")};
    }
};

} // namespace

// Start-up decision, sign-in, the home rail and sign-out, with the program's own registrations
// and route table against the stand-in service (no screens are drawn).
class SignInFlowTest : public QObject
{
    Q_OBJECT

    test::ServiceProcess service;
    test::ApiRequestLog requests;
    FakeProbe probe;
    // QPointer turns null when the dialog object is destroyed, so QVERIFY(lastDialog) guards the
    // calls that follow it.
    QPointer<DialogRequest> lastDialog;
    // Holds the settings file for the whole run and is deleted with the test object. The last test
    // opens the same file again to see what was stored there.
    QTemporaryDir settingsFolder;
    test::FakeSecureStore *keychain = nullptr; // owned by the store
    Storage *storage = nullptr;

    AuthController *auth() { return AuthController::to(); }
    InMemoryCacheService *cache()
    {
        return ServiceRegistry::instance().find<InMemoryCacheService>();
    }
    ConnectivityController *connectivity() { return ConnectivityController::to(); }

    // Expects the service to answer normally and leaves the app on "/home" with tokens stored.
    // Going to "/login" first also discards an earlier sign-in, and it must come before the
    // lookup, which needs the login route's controller. A failed QTRY_COMPARE returns from this
    // helper alone, so the calling test runs on after the failure is recorded.
    void signInThroughTheForm()
    {
        Navigator::instance()->offAllNamed(QStringLiteral("/login"));
        auto *login = ServiceRegistry::instance().find<LoginController>();
        login->setEmail(service.demoEmail());
        login->setPassword(service.demoPassword());
        login->login();
        QTRY_COMPARE(stack(), QStringList{"/home"});
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The service has to be up before the app is pointed at it. A failure in initTestCase
        // makes Qt Test skip the test functions, so none of them runs without a service.
        QVERIFY2(service.start(), qPrintable(service.errorText()));
        // The lambda goes back to the member probe for every check, which lets a test change the
        // reachability long after the app was started.
        const test::AppAgainstService app = test::startAppAgainst(
            service, settingsFolder.filePath(QStringLiteral("settings.ini")),
            [this] { return probe.probe(); });
        keychain = app.keychain;
        storage = app.storage;
        requests.start();
        // The dialog is a property of the navigator's signal. Catching it here lets the tests
        // press its buttons through the request object, with no screen involved.
        connect(Navigator::instance(), &Navigator::dialogOpened, this,
                [this](quint64, const QUrl &, const QVariantMap &properties, int) {
                    lastDialog =
                        properties.value(QStringLiteral("request")).value<DialogRequest *>();
                });
    }

    void cleanupTestCase()
    {
        // Done here and not left to static destruction, so that the registered objects go while
        // the application object, the service and the settings folder still exist.
        ServiceRegistry::instance().clear();
    }

    void init()
    {
        // Each test counts from an empty log. Tokens and the route stack are left alone on purpose
        // of the tests that continue from the previous one, such as
        // storedTokensLeadStraightHome().
        requests.clear();
        probe.reachable = true;
    }

    void anEmptyStoreLeadsToSignInWithoutARequest()
    {
        // Holds because this is the first function to run and the settings folder is new. A
        // sign-in placed before it would send the splash elsewhere.
        QVERIFY(auth()->getAccessToken().isEmpty());
        Navigator::instance()->offAllNamed(QStringLiteral("/splash"));
        QTest::qWait(2000);
        QCOMPARE(stack(), QStringList{"/splash"}); // three seconds first
        // Two seconds have passed already, so the change to "/login" is accepted up to about six
        // seconds after the splash opened.
        QTRY_COMPARE_WITH_TIMEOUT(stack(), QStringList{"/login"}, 4000);
        QVERIFY2(requests.lines().isEmpty(), qPrintable(requests.lines().join(u';')));
    }

    void signingInLeadsHomeWithFreshTokensAndNoAnswersOfTheLastUser()
    {
        // Plants an answer as a previous user would have left it. If sign-in did not empty the
        // cache, the next user would be shown this business.
        cache()->setCache<QString>(QStringLiteral("current_business"),
                                   std::make_shared<const QString>(QStringLiteral("old")));
        signInThroughTheForm();
        QVERIFY(!auth()->getAccessToken().isEmpty());
        QVERIFY(!auth()->tokenStorage().getRefreshToken().isEmpty());
        QVERIFY(auth()->tokenStorage().lastRefresh());
        QVERIFY(!cache()->getCache<QString>(QStringLiteral("current_business")));
        QVERIFY(!Notifier::instance()->overlayVisible());
        // The login controller belongs to its route and goes with it, so the typed password does
        // not stay in a registered object after sign-in.
        QVERIFY(!ServiceRegistry::instance().isRegistered<LoginController>());
    }

    void storedTokensLeadStraightHome()
    {
        // The tokens come from the sign-in in the test before. Run alone, this test stops here.
        QVERIFY(!auth()->getAccessToken().isEmpty());
        AppController::refreshApp();
        QCOMPARE(stack(), QStringList{"/splash"});
        QTRY_COMPARE_WITH_TIMEOUT(stack(), QStringList{"/home"}, 6000);
        // The splash checked the profile once before anything else; the home then reads it
        // again with the dashboard, and nothing loops.
        QCOMPARE(requests.lines().value(0), QStringLiteral("Url:user/profile/"));
        // Waiting for the dashboard request shows that the home has begun to load. The pause after
        // it gives a repeated request time to reach the log: one profile read by the splash and
        // one by the home make 2, and a loop would make more.
        QTRY_COMPARE(requests.count(QStringLiteral("Url:dashboard/")), 1);
        QTest::qWait(200);
        QCOMPARE(requests.count(QStringLiteral("Url:user/profile/")), 2);
    }

    void theRailSwitchesSectionsAndOpensNoMissingRoute()
    {
        auto *home = HomeController::to();
        QCOMPARE(home->selectedItem(), HomeNavigationItem::home);
        // Created after the controller is found, so it counts just the changes made by this test.
        // One switch of section must give one signal, not several.
        QSignalSpy updated(home, &HomeController::updated);
        home->onNavigationUpdate(int(HomeNavigationItem::projects));
        QCOMPARE(home->selectedItem(), HomeNavigationItem::projects);
        QCOMPARE(updated.count(), 1);
        QCOMPARE(stack(), QStringList{"/home"});

        // Business and billing open their own screens; while those are not part of the program
        // the rail stays where it was.
        const bool businessRoute =
            Navigator::instance()->definition(QStringLiteral("/business")) != nullptr;
        // The selection must stay on projects whether or not the route exists. The lookup above
        // picks the expected stack, so the test holds for a program with the business screen and
        // for one without it.
        home->onNavigationUpdate(int(HomeNavigationItem::business));
        QCOMPARE(home->selectedItem(), HomeNavigationItem::projects);
        if (businessRoute) {
            QCOMPARE(stack(), (QStringList{"/home", "/business"}));
            Navigator::instance()->back();
        } else {
            QCOMPARE(stack(), QStringList{"/home"});
        }
        home->goToProjects();
        home->onNavigationUpdate(int(HomeNavigationItem::settings));
        QCOMPARE(home->selectedItem(), HomeNavigationItem::settings);
    }

    void cancellingTheLogOutDialogChangesNothing()
    {
        // Kept so that the check at the end shows the very same token, not merely some token. The
        // pause before that check lets a sign-out that was started by mistake show itself.
        const QString token = auth()->getAccessToken();
        HomeController::to()->logOut();
        QVERIFY(lastDialog);
        QCOMPARE(lastDialog->title(), QStringLiteral("Log Out?"));
        QCOMPARE(lastDialog->message(), QStringLiteral("Are you sure you want to log out?"));
        QCOMPARE(lastDialog->positiveButtonText(), QStringLiteral("Logout"));
        QCOMPARE(lastDialog->negativeButtonText(), QStringLiteral("Cancel"));
        lastDialog->chooseNegative();
        QCOMPARE(stack(), QStringList{"/home"});
        QTest::qWait(100);
        QCOMPARE(auth()->getAccessToken(), token);
    }

    void confirmingLogOutLeavesForSignInWithNoWayBack()
    {
        // Plants a cached answer that must not outlive the session.
        cache()->setCache<QString>(QStringLiteral("current_subscription"),
                                   std::make_shared<const QString>(QStringLiteral("x")));
        HomeController::to()->logOut();
        QVERIFY(lastDialog);
        lastDialog->choosePositive();
        QTRY_COMPARE(stack(), QStringList{"/login"});
        QVERIFY(auth()->getAccessToken().isEmpty());
        QVERIFY(auth()->tokenStorage().getRefreshToken().isEmpty());
        QVERIFY(!auth()->tokenStorage().lastRefresh());
        QVERIFY(!cache()->getCache<QString>(QStringLiteral("current_subscription")));
        // With "/login" as the single route there is nothing to go back to, so both the user's
        // back and the program's back must report false and leave the stack alone.
        QVERIFY(!Navigator::instance()->userBack());
        QVERIFY(!Navigator::instance()->back());
        QCOMPARE(stack(), QStringList{"/login"});
        // Waited for, since the controller may be removed some time after the route stack has
        // changed.
        QTRY_VERIFY(!ServiceRegistry::instance().isRegistered<HomeController>());
        QVERIFY(requests.lines().isEmpty()); // signing out sends nothing
    }

    void openingTheSignInScreenClearsStoredTokens()
    {
        // Writes the pair straight into the token storage, without a sign-in. What clears it can
        // then be nothing but opening the route, and the checks follow without a wait because the
        // tokens must be gone when the navigation call returns.
        test::waitForTask(
            auth()->tokenStorage().saveTokens(QStringLiteral("a"), QStringLiteral("r")));
        Navigator::instance()->offAllNamed(QStringLiteral("/login"));
        QVERIFY(auth()->getAccessToken().isEmpty());
        QVERIFY(auth()->tokenStorage().getRefreshToken().isEmpty());
    }

    void aSignInWithoutAnyAnswerKeepsTheFormUsable()
    {
        Navigator::instance()->offAllNamed(QStringLiteral("/login"));
        // Five dropped answers are prepared so that a repeated request fails as well. Whatever is
        // left of them is withdrawn at the end, or the next sign-in would meet it.
        service.dev("POST", QStringLiteral("faults"),
                    {{"path", "user/login"}, {"drop", true}, {"count", 5}});
        auto *login = ServiceRegistry::instance().find<LoginController>();
        login->setEmail(service.demoEmail());
        login->setPassword(service.demoPassword());
        login->login();
        // Checked directly after login() returns: the overlay must be up before the answer
        // arrives, and it must be gone again once the notice is shown.
        QVERIFY(Notifier::instance()->overlayVisible());
        QCOMPARE(Notifier::instance()->overlayStatus(), QStringLiteral("Please wait..."));
        QTRY_COMPARE(Notifier::instance()->noticeTitle(), QStringLiteral("Sorry..."));
        QCOMPARE(Notifier::instance()->noticeMessage(), QStringLiteral("No internet connection."));
        QVERIFY(!Notifier::instance()->overlayVisible());
        QCOMPARE(stack(), QStringList{"/login"});
        QCOMPARE(login->email(), service.demoEmail());
        service.dev("DELETE", QStringLiteral("faults"));
    }

    void aSignInAnswerWithoutTokensSignsNobodyIn()
    {
        Navigator::instance()->offAllNamed(QStringLiteral("/login"));
        // Status 200 is not enough for a sign-in. The body has a refresh token and a user but no
        // access token, so the refresh token must not be stored either.
        service.dev("POST", QStringLiteral("faults"),
                    {{"path", "user/login"},
                     {"status", 200},
                     {"body", QJsonObject{{"refresh", "only-a-refresh-token"},
                                          {"user", QJsonObject{{"email", service.demoEmail()}}}}}});
        auto *login = ServiceRegistry::instance().find<LoginController>();
        login->setEmail(service.demoEmail());
        login->setPassword(service.demoPassword());
        login->login();
        // Waits for the message and not for the title, because the failure in the test before used
        // the same title and its notice could satisfy the wait at once.
        QTRY_COMPARE(Notifier::instance()->noticeMessage(),
                     QString::fromLatin1(ApiAuthProvider::noTokensMessage));
        QCOMPARE(Notifier::instance()->noticeTitle(), QStringLiteral("Sorry..."));
        QVERIFY(!Notifier::instance()->overlayVisible());
        QCOMPARE(stack(), QStringList{"/login"});
        QVERIFY(auth()->getAccessToken().isEmpty());
        QVERIFY(auth()->tokenStorage().getRefreshToken().isEmpty());
        QVERIFY(!auth()->tokenStorage().lastRefresh());
    }

    void anEmptyFormSendsNothing()
    {
        Navigator::instance()->offAllNamed(QStringLiteral("/login"));
        auto *login = ServiceRegistry::instance().find<LoginController>();
        // Cleared again after the navigation, so that the log holds nothing but what submitting
        // the form sends.
        requests.clear();
        // Seven characters, one short of the minimum of 8, while the email is left unset. Both
        // errors must appear together, so checking must not stop at the first bad field.
        login->setPassword(QStringLiteral("1234567"));
        login->login();
        QCOMPARE(login->emailError(), QStringLiteral("Email can't be empty."));
        QCOMPARE(login->passwordError(),
                 QStringLiteral("Password must be at least 8 characters long."));
        QVERIFY(!Notifier::instance()->overlayVisible());
        QTest::qWait(100);
        QVERIFY(requests.lines().isEmpty());
    }

    void withoutAConnectionTheSplashWaitsForItThenDecidesAgain()
    {
        // A failed check (elsewhere) leaves the monitor disconnected when the splash decides.
        Navigator::instance()->offAllNamed(QStringLiteral("/login"));
        // The order matters: the flag first, then a check, so that the monitor already knows it is
        // offline when the splash decides.
        probe.reachable = false;
        QVERIFY(!test::waitForTask(connectivity()->checkInternet()));
        QVERIFY(!connectivity()->isConnected());
        Navigator::instance()->offAllNamed(QStringLiteral("/splash"));
        // The connectivity screen opens over the splash and does not replace it, which leaves the
        // splash there to decide again. The time allowed includes the splash's own three seconds.
        QTRY_COMPARE_WITH_TIMEOUT(stack(), (QStringList{"/splash", "/no-connectivity"}), 6000);

        // Back comes the connection: the callback takes the decision again, from the splash.
        probe.reachable = true;
        QVERIFY(test::waitForTask(connectivity()->checkInternet()));
        // The decision is "/login" because opening that route at the start of the test had erased
        // the tokens.
        QTRY_COMPARE(stack(), QStringList{"/login"});
    }

    void aStoredSignInIsKeptUntilTheServiceRefusesIt_data()
    {
        QTest::addColumn<QJsonObject>("profileFault");
        QTest::addColumn<bool>("tokensAreGood");
        QTest::addColumn<QStringList>("decision");
        // Each row names a fault for the profile request, whether the stored tokens are real, and
        // the stack expected afterwards. The first two rows keep the tokens, since neither silence
        // nor a 503 says anything about them. The last row has no fault: the service itself
        // refuses the made-up pair.
        QTest::newRow("no answer")
            << QJsonObject{{"path", "user/profile"}, {"drop", true}, {"count", 10}} << true
            << QStringList{"/splash", "/no-connectivity"};
        QTest::newRow("service error")
            << QJsonObject{{"path", "user/profile"}, {"status", 503}, {"count", 10}} << true
            << QStringList{"/splash", "/no-connectivity"};
        QTest::newRow("tokens refused") << QJsonObject{} << false << QStringList{"/login"};
    }

    void aStoredSignInIsKeptUntilTheServiceRefusesIt()
    {
        QFETCH(QJsonObject, profileFault);
        QFETCH(bool, tokensAreGood);
        QFETCH(QStringList, decision);
        // Good tokens are fetched from the service directly, so the app knows nothing of them
        // until they are saved as credentials below.
        const auto [access, refresh] = tokensAreGood ? service.signIn()
                                                     : std::pair{QStringLiteral("stale-access"),
                                                                 QStringLiteral("stale-refresh")};
        test::waitForTask(auth()->saveCredentials(access, refresh, {}));
        // Without the 201 the fault would not be in place, and the row would be run against a
        // service that answers normally.
        if (!profileFault.isEmpty())
            QCOMPARE(service.dev("POST", QStringLiteral("faults"), profileFault).status, 201);

        AppController::refreshApp(); // a start with these tokens stored
        QTRY_COMPARE_WITH_TIMEOUT(stack(), decision, 8000);
        if (!tokensAreGood) {
            QVERIFY(auth()->getAccessToken().isEmpty()); // the sign-in screen erased them
            return;
        }
        QCOMPARE(auth()->getAccessToken(), access);
        QCOMPARE(auth()->tokenStorage().getRefreshToken(), refresh);
        QVERIFY(!connectivity()->isConnected()); // the screen offers "Retry"

        // The service answers again: the next successful check leads home.
        service.dev("DELETE", QStringLiteral("faults"));
        // The fault has to be withdrawn first, because the check makes the app decide again and
        // that decision reads the profile.
        QVERIFY(test::waitForTask(connectivity()->checkInternet()));
        QTRY_COMPARE(stack(), QStringList{"/home"});
        QCOMPARE(auth()->getAccessToken(), access);
    }

    void signingOutReachesTheKeychainEvenAfterItFailed_data()
    {
        QTest::addColumn<bool>("keychainAnswersAgain");
        QTest::newRow("keychain answers again") << true;
        QTest::newRow("keychain still fails") << false;
    }

    void signingOutReachesTheKeychainEvenAfterItFailed()
    {
        QFETCH(bool, keychainAnswersAgain);
        signInThroughTheForm();
        // The keychain holds the sign-in, then fails during the run and is given up.
        keychain->values.clear();
        // Copies the current sign-in into the fake keychain by hand, so that there are entries for
        // the sign-out to remove.
        for (const QString &key : TokenStorage::keys())
            keychain->values.insert(key, storage->getValue(key).value_or(QString()));
        keychain->mode = test::FakeSecureStore::Mode::Fail;
        // Saves the same tokens again purely to cause a write. That write meets the failing
        // keychain, after which the storage no longer counts as persistent.
        test::waitForTask(auth()->tokenStorage().saveTokens(
            auth()->getAccessToken(), auth()->tokenStorage().getRefreshToken()));
        QVERIFY(!storage->isPersistent());

        keychain->mode = keychainAnswersAgain ? test::FakeSecureStore::Mode::Answer
                                              : test::FakeSecureStore::Mode::Fail;
        // Removes a notice left from earlier, so that a visible one at the end can come from this
        // sign-out alone.
        Notifier::instance()->hideNotice();
        HomeController::to()->logOut();
        QVERIFY(lastDialog);
        lastDialog->choosePositive();
        QTRY_COMPARE(stack(), QStringList{"/login"});
        QVERIFY(auth()->getAccessToken().isEmpty());
        if (keychainAnswersAgain) {
            // The keychain may be emptied after the route has changed, hence the wait. Once it is
            // empty, nothing may remain on the list of pending removals.
            QTRY_VERIFY(keychain->values.isEmpty());
            QVERIFY(storage->pendingRemovals().isEmpty());
            QVERIFY(!Notifier::instance()->noticeVisible());
            return;
        }
        // Said to the user, and remembered so that the next start neither reads nor keeps it.
        QTRY_COMPARE(Notifier::instance()->noticeTitle(), QStringLiteral("Signed out"));
        QCOMPARE(Notifier::instance()->noticeMessage(),
                 QString::fromLatin1(AuthController::keychainRemovalFailedMessage));
        QCOMPARE(storage->pendingRemovals(), TokenStorage::keys());
        // Reads the list through a QSettings of its own on the app's settings file, which shows
        // that it was written to the settings and is not just held by the storage object.
        QCOMPARE(
            QSettings(settingsFolder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat)
                .value(QStringLiteral("storage/pending_removals"))
                .toStringList(),
            TokenStorage::keys());
        // The fake goes back to answering, so the failure does not last beyond this row.
        keychain->mode = test::FakeSecureStore::Mode::Answer;
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(SignInFlowTest)
#include "SignInFlowTest.moc"
