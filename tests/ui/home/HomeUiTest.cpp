/*
 * Drives the home screen end to end: the app's root window runs against a local service process,
 * and the tests steer it through HomeController or by pressing QML items, then read back what the
 * visible items show. Items are looked up by objectName, and the request log tells whether
 * something was sent. The slots run in declaration order and share one window, one session and the
 * service's data, so a new test has to fit its place. The second test, for example, refreshes the
 * page the first one opened, and the last one ends the session.
 */
#include "app/auth/AuthController.h"
#include "app/home/HomeController.h"
#include "app/kit/AppDialogs.h"
#include "app/navigation/Navigator.h"
#include "app/projects/ManageProjectController.h"
#include "app/projects/ProjectController.h"
#include "app/uploads/UploadSettings.h"
#include "core/Registry.h"
#include "data/api/UploadPace.h"
#include "support/ApiRequestLog.h"
#include "support/QuickItems.h"
#include "support/ServiceProcess.h"
#include "support/TaskWait.h"
#include "support/app/AppUnderTest.h"

#include <QJsonArray>
#include <QPointer>

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML plugin has to be imported by name; without this line the linker may drop
// it and the engine would not find its types.
Q_IMPORT_QML_PLUGIN(PivraPlugin)

using namespace pivra;

// The home sections in the real root window, signed in against the stand-in service.
class HomeUiTest : public QObject
{
    Q_OBJECT

    test::ServiceProcess service;
    // Counts over the whole run, so a test compares with a count it took beforehand, not with
    // zero.
    test::ApiRequestLog requests;
    // Created in initTestCase() once the service is running, and deleted by hand in
    // cleanupTestCase().
    QQmlApplicationEngine *engine = nullptr;
    QQuickWindow *window = nullptr;

    // Gives null when no visible item has the name, which the tests also use to check that
    // something is not shown.
    QQuickItem *findVisible(const QString &objectName) const
    {
        return test::findVisible(window, objectName);
    }
    // For names that several items share, such as the cards of a list; empty when none is visible.
    QList<QQuickItem *> allVisible(const QString &objectName) const
    {
        return test::visibleItems(window->contentItem(), objectName);
    }
    QString textOf(const QString &objectName) const { return test::textOf(window, objectName); }
    // Looked up on each call, so no pointer is kept across a navigation. The result is used
    // unchecked, which is why openHome() waits for the registration first.
    HomeController *home() { return ServiceRegistry::instance().find<HomeController>(); }

    // Replaces the whole route stack with the home page and returns once its data has settled,
    // whether the load succeeded or not. A fault meant for that load must be queued before the
    // call.
    void openHome()
    {
        Navigator::instance()->offAllNamed(QStringLiteral("/home"));
        QTRY_VERIFY(ServiceRegistry::instance().isRegistered<HomeController>());
        // Loading involves several answers from another process, so it gets 20 seconds in place of
        // the default five.
        QTRY_VERIFY_WITH_TIMEOUT(!home()->isLoading(), 20000);
        QTRY_VERIFY(findVisible(QStringLiteral("dashboardSection")));
        // The home page slides in over the previous one: measure it once it is in place.
        test::waitForPages(window);
    }

    // A form field of the profile section: its text and its error line.
    QQuickItem *field(const QString &objectName)
    {
        QQuickItem *item = findVisible(objectName);
        // Callers use the result directly, so this warning is what names a missing field in the
        // log.
        if (!item)
            qWarning("no field %s", qPrintable(objectName));
        return item;
    }
    // The three error lines in the fixed order current, new, confirm. Expected lists are compared
    // by position, and an empty string stands for a field without an error.
    QStringList passwordErrors()
    {
        QStringList errors;
        for (const char *name :
             {"currentPasswordField", "newPasswordField", "confirmPasswordField"})
            errors << field(QString::fromLatin1(name))->property("errorText").toString();
        return errors;
    }
    // Sets the text properties directly and overwrites what an earlier attempt left in the fields.
    void fillPassword(const QString &current, const QString &fresh, const QString &confirm)
    {
        field(QStringLiteral("currentPasswordField"))->setProperty("text", current);
        field(QStringLiteral("newPasswordField"))->setProperty("text", fresh);
        field(QStringLiteral("confirmPasswordField"))->setProperty("text", confirm);
    }
    void pressChangePassword()
    {
        // Through the button's own signal: the card may lie below the visible part of the page.
        QQuickItem *button = findVisible(QStringLiteral("changePasswordButton"));
        // In a helper, a failed check marks the test as failed but by default returns from the
        // helper alone; the calling test continues with its next line.
        QVERIFY(button);
        QMetaObject::invokeMethod(button, "clicked");
    }
    qsizetype passwordRequests() const
    {
        return requests.count(QStringLiteral("Url:user/password/change/"));
    }

    // The two cards of the top row sit side by side, inside the section, three parts to two.
    void checkTopRow()
    {
        QQuickItem *business = findVisible(QStringLiteral("businessInfoCard"));
        QQuickItem *subscription = findVisible(QStringLiteral("subscriptionStatusCard"));
        QVERIFY(business && subscription);
        // Scene coordinates give both cards the same origin, whatever their parent items are.
        const QRectF b = test::sceneRect(business), s = test::sceneRect(subscription);
        QVERIFY2(b.right() < s.left(),
                 qPrintable(QStringLiteral("business %1..%2, subscription %3..%4")
                                .arg(b.left())
                                .arg(b.right())
                                .arg(s.left())
                                .arg(s.right())));
        // The limit checked is the window's width; the section's position and width only go into
        // the failure message.
        QVERIFY2(
            s.right() <= window->width(),
            qPrintable(
                QStringLiteral("subscription ends at %1; section %2 wide at %3")
                    .arg(s.right())
                    .arg(test::sceneRect(findVisible(QStringLiteral("dashboardSection"))).width())
                    .arg(test::sceneRect(findVisible(QStringLiteral("dashboardSection"))).left())));
        // Rounded to whole pixels, so fractions left by the layout do not count as a difference.
        QCOMPARE(qRound(b.height()), qRound(s.height()));
        // Three to two is 1.5, with a tolerance of 0.02: widths 606 and 400 give 1.515 and pass,
        // 610 and 400 give 1.525 and fail.
        QVERIFY2(qAbs(b.width() / s.width() - 1.5) < 0.02,
                 qPrintable(QStringLiteral("widths %1 and %2").arg(b.width()).arg(s.width())));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The order matters: the app is pointed at the running service and the log is started
        // before the engine loads the window, so no early request goes elsewhere or uncounted.
        QVERIFY2(service.start(), qPrintable(service.errorText()));
        test::useService(service);
        requests.start();

        engine = new QQmlApplicationEngine;
        window = test::showAppWindow(*engine);
        QVERIFY(window);

        // Signs in at the service directly and hands the tokens to AuthController, so the tests do
        // not depend on the login screen.
        const auto [access, refresh] = service.signIn();
        QVERIFY(!access.isEmpty());
        // The stored profile is empty, so the name checked later in the profile section has to
        // come from the home screen's own loading.
        test::waitForTask(AuthController::to()->saveCredentials(access, refresh, Profile{}));
    }

    void cleanupTestCase()
    {
        // The engine goes first, so its QML objects are no longer bound to controllers when the
        // registry is cleared.
        delete engine;
        ServiceRegistry::instance().clear();
    }

    void aDashboardWithoutAnAnswerShowsItsFallbacks()
    {
        // Dropped twice: Qt repeats a request once after a dropped connection.
        QCOMPARE(service
                     .dev("POST", QStringLiteral("faults"),
                          {{"path", "dashboard/"}, {"drop", true}, {"count", 2}})
                     .status,
                 201);
        // Loading ends here even though the dashboard request failed; only then do the fallbacks
        // below mean anything.
        openHome();
        QVERIFY(!home()->dashboard());
        QVERIFY(home()->profile()); // the profile came back on its own

        QCOMPARE(textOf(QStringLiteral("businessName")), QStringLiteral("Your Business"));
        QCOMPARE(textOf(QStringLiteral("teamMembers")), QStringLiteral("0 Team Members"));
        QVERIFY(!findVisible(QStringLiteral("businessLogo")));
        QCOMPARE(textOf(QStringLiteral("subscriptionStatus")), QStringLiteral("INACTIVE"));
        // Compared as colours, so the way the value is written in QML does not matter.
        QCOMPARE(
            findVisible(QStringLiteral("subscriptionBadge"))->property("color").value<QColor>(),
            QColor(QStringLiteral("#757575")));
        QCOMPARE(textOf(QStringLiteral("planName")), QStringLiteral("No Plan"));
        QCOMPARE(textOf(QStringLiteral("validUntil")), QStringLiteral("Valid until Not Available"));
        // The rows use the same inner name for their value, so each search starts at its own row;
        // the stat cards below work the same way.
        for (const char *row : {"usageRow_ai", "usageRow_selection", "usageRow_digital"})
            QCOMPARE(
                test::textOf(findVisible(QString::fromLatin1(row)), QStringLiteral("usageValue")),
                QStringLiteral("0/0"));
        for (const char *card :
             {"statCard_total", "statCard_upcoming", "statCard_completed", "statCard_images"})
            QCOMPARE(
                test::textOf(findVisible(QString::fromLatin1(card)), QStringLiteral("statCount")),
                QStringLiteral("0"));
        for (QQuickItem *value : allVisible(QStringLiteral("quickStatValue")))
            QCOMPARE(value->property("text").toString(), QStringLiteral("0"));
        QVERIFY(findVisible(QStringLiteral("emptyProjectWidget")));
        QCOMPARE(textOf(QStringLiteral("emptyProjectTitle")), QStringLiteral("No Recent Project"));
        QVERIFY(findVisible(QStringLiteral("createProjectButton")));
        QVERIFY(allVisible(QStringLiteral("recentEventCard")).isEmpty());
        checkTopRow();
    }

    void theNextRefreshShowsTheStudio()
    {
        // Removes whatever is left of the fault, which would otherwise hit the refresh below.
        service.dev("DELETE", QStringLiteral("faults"));
        test::waitForTask(home()->refreshHome());
        // The refresh task is done by now, but the items may follow a little later, hence the
        // retry.
        QTRY_COMPARE(textOf(QStringLiteral("businessName")), QStringLiteral("Lumen & Co. Studio"));
        QCOMPARE(textOf(QStringLiteral("subscriptionStatus")), QStringLiteral("ACTIVE"));
        QCOMPARE(textOf(QStringLiteral("planName")), QStringLiteral("Professional"));
        QVERIFY(textOf(QStringLiteral("validUntil")).startsWith(QStringLiteral("Valid until ")));
        // The fallback text starts with "Valid until " too, so only this second check proves that
        // a date is shown.
        QVERIFY(!textOf(QStringLiteral("validUntil")).endsWith(QStringLiteral("Not Available")));
        // Five cards are expected although the total below is 20, so the number of cards cannot
        // stand in for the counter.
        QTRY_COMPARE(allVisible(QStringLiteral("recentEventCard")).size(), 5);
        QVERIFY(!findVisible(QStringLiteral("emptyProjectWidget")));
        QCOMPARE(test::textOf(findVisible(QStringLiteral("statCard_total")),
                              QStringLiteral("statCount")),
                 QStringLiteral("20"));
        checkTopRow();

        // Each card's title and status chip stay apart, also at a larger window.
        for (QSize size : {QSize(1200, 720), QSize(1600, 900)}) {
            window->resize(size);
            // The resize may take effect later; once the width is right, the short wait gives the
            // layout time to place its items before they are measured.
            QTRY_COMPARE(window->width(), size.width());
            QTest::qWait(50);
            checkTopRow();
            for (QQuickItem *card : allVisible(QStringLiteral("recentEventCard"))) {
                QQuickItem *title = test::findVisible(card, QStringLiteral("recentEventTitle"));
                QQuickItem *chip = test::findVisible(card, QStringLiteral("recentEventStatus"));
                // Touching edges are allowed, overlap is not: a title ending at 300 fits a chip
                // starting at 300.
                QVERIFY(test::sceneRect(title).right() <= test::sceneRect(chip).left());
                QVERIFY(test::sceneRect(chip).right() <= test::sceneRect(card).right());
            }
        }
        // Later tests get the usual size back; a taller window would leave aSectionOpensAtItsTop()
        // less to scroll.
        window->resize(1200, 720);
    }

    void viewAllProjectsSwitchesToTheProjectList()
    {
        QQuickItem *viewAll = findVisible(QStringLiteral("viewAllProjectsButton"));
        QVERIFY(viewAll);
        QCOMPARE(viewAll->property("text").toString(), QStringLiteral("View all projects"));
        // Starts from the home section, so the change to projects can only come from the button.
        home()->onNavigationUpdate(int(HomeNavigationItem::home));
        // Scrolled into view by the body first.
        QMetaObject::invokeMethod(viewAll, "clicked");
        QTRY_COMPARE(home()->selectedItem(), HomeNavigationItem::projects);
        // Sections are switched inside the page: no route is pushed, and going back would not undo
        // it.
        QCOMPARE(Navigator::instance()->routeNames(), QStringList{"/home"});
    }

    void thePasswordCardChecksBeforeSending()
    {
        home()->onNavigationUpdate(int(HomeNavigationItem::profile));
        QTRY_VERIFY(findVisible(QStringLiteral("passwordChangeCard")));
        QCOMPARE(textOf(QStringLiteral("profileName")), QStringLiteral("Aarav Mehta"));
        const qsizetype before = passwordRequests();

        // The fields are still empty, so all three messages appear together rather than one per
        // attempt.
        pressChangePassword();
        QCOMPARE(passwordErrors(),
                 QStringList({"Please enter your current password", "Please enter a new password",
                              "Please confirm your password"}));
        // Seven characters, one short of the minimum, with a matching confirmation: only the
        // length rule can fail.
        fillPassword(service.demoPassword(), QStringLiteral("Seven#7"), QStringLiteral("Seven#7"));
        pressChangePassword();
        QCOMPARE(passwordErrors(), QStringList({"", "Password must be at least 8 characters", ""}));
        // Long enough now, but the last character of the confirmation differs, so only the third
        // field reports an error.
        fillPassword(service.demoPassword(), QStringLiteral("eightchr"),
                     QStringLiteral("eightchX"));
        pressChangePassword();
        QCOMPARE(passwordErrors(), QStringList({"", "", "Passwords do not match"}));
        // A request sent by mistake would need a moment to reach the log; comparing at once could
        // miss it.
        QTest::qWait(200);
        QCOMPARE(passwordRequests(), before); // nothing sent

        // Eight characters without capitals or digits pass; the change empties the fields.
        fillPassword(service.demoPassword(), QStringLiteral("eightchr"),
                     QStringLiteral("eightchr"));
        pressChangePassword();
        QCOMPARE(passwordErrors(), QStringList({"", "", ""}));
        // The notice depends on the service's answer, so it is waited for. After it, exactly one
        // request must have been added.
        QTRY_VERIFY(home()->passwordNoticeVisible());
        QCOMPARE(passwordRequests(), before + 1);
        QCOMPARE(textOf(QStringLiteral("passwordNoticeTitle")), QStringLiteral("Password Update"));
        QCOMPARE(textOf(QStringLiteral("passwordNoticeMessage")),
                 QStringLiteral("Password changed successfully!"));
        for (const char *name :
             {"currentPasswordField", "newPasswordField", "confirmPasswordField"})
            QCOMPARE(field(QString::fromLatin1(name))->property("text").toString(), QString());
    }

    // Folders added and a status changed in a project show on its card and in the dashboard's
    // counters at once, without a restart.
    void changesInAProjectShowInTheCountersAtOnce()
    {
        openHome();
        QVERIFY(home()->dashboard() && home()->dashboard()->eventStats &&
                home()->dashboard()->galleryStats);
        // Later checks are relative to these numbers, so the test does not depend on how many
        // projects the service starts with. A missing counter is taken as 0.
        const double completedBefore = home()->dashboard()->eventStats->completedEvents.value_or(0);
        const double galleriesBefore =
            home()->dashboard()->galleryStats->totalGalleries.value_or(0);
        ProjectController *list = ProjectController::to();
        // The project list is a separate controller from the dashboard, so openHome() does not
        // vouch for it being filled.
        QTRY_VERIFY(!list->projects().isEmpty());
        // A project that is not completed yet.
        Project project;
        for (const Project &candidate : list->projects()) {
            // Already completed projects are passed over because completing one again would not
            // raise the counter. A project without a status name counts as not completed.
            if (candidate.statusName.value_or(QString()).toLower() != u"completed") {
                project = candidate;
                break;
            }
        }
        // Fails here when the loop found no suitable project.
        QVERIFY(project.id);
        // Searches the list anew by id on each call, so it sees the current entry and not the copy
        // in project. It gives -1, which no real count can be, when the project is gone; the cast
        // keeps both returns at one type.
        const auto shownGalleries = [&] {
            for (const Project &p : list->projects())
                if (p.id == project.id)
                    return p.galleryCount;
            return qint64(-1);
        };
        const qint64 galleriesOnCard = shownGalleries();

        ManageProjectController::openProject(project);
        ManageProjectController *workspace = nullptr;
        // The assignment sits inside the condition because QTRY_VERIFY evaluates it again on each
        // try, so the pointer is set as soon as the controller is registered.
        QTRY_VERIFY((workspace = ServiceRegistry::instance().find<ManageProjectController>()));
        // The statuses are waited for as well, since the completed one is picked from them further
        // down.
        QTRY_VERIFY_WITH_TIMEOUT(!workspace->isLoading() && !workspace->eventStatuses().isEmpty(),
                                 20000);
        test::waitForTask(
            workspace->createFolder(GalleryTypes::digitalGallery, QStringLiteral("Counted one")));
        test::waitForTask(
            workspace->createFolder(GalleryTypes::digitalGallery, QStringLiteral("Counted two")));
        // Checked without a retry: the card must be right by the time the second task ends, for
        // example 5 after 3. The dashboard's counter below is given time to follow.
        QCOMPARE(shownGalleries(), galleriesOnCard + 2);
        QTRY_COMPARE(home()->dashboard()->galleryStats->totalGalleries.value_or(0),
                     galleriesBefore + 2);

        std::optional<EventStatus> completed;
        // The status comes from the workspace's own list, so the update is sent with an entry the
        // service supplied.
        for (const EventStatus &status : workspace->eventStatuses())
            if (status.name.value_or(QString()) == u"completed")
                completed = status;
        QVERIFY(completed);
        test::waitForTask(workspace->updateProjectStatus(*completed));
        QTRY_COMPARE(home()->dashboard()->eventStats->completedEvents.value_or(0),
                     completedBefore + 1);

        // What the home screen shows once the user is back.
        Navigator::instance()->back();
        // Goes through the projects section first, so the home section is entered again before its
        // card is read.
        home()->onNavigationUpdate(int(HomeNavigationItem::projects));
        QTRY_VERIFY(findVisible(QStringLiteral("projectsSection")));
        home()->onNavigationUpdate(int(HomeNavigationItem::home));
        QTRY_COMPARE(test::textOf(findVisible(QStringLiteral("statCard_completed")),
                                  QStringLiteral("statCount")),
                     QString::number(completedBefore + 1));
    }

    // Each section opens at its top, wherever the one before was scrolled to.
    void aSectionOpensAtItsTop()
    {
        openHome();
        home()->onNavigationUpdate(int(HomeNavigationItem::home));
        QQuickItem *body = findVisible(QStringLiteral("homeBody"));
        QVERIFY(body);
        // The scrolling item is not homeBody but its contentItem, which carries contentY and
        // contentHeight.
        auto *flickable = body->property("contentItem").value<QQuickItem *>();
        QVERIFY(flickable);
        // Position 100 only exists if the content is more than 100 taller than the view: for a
        // view of 600 it must exceed 700.
        QTRY_VERIFY(flickable->property("contentHeight").toReal() > flickable->height() + 100);
        flickable->setProperty("contentY", 100);
        home()->onNavigationUpdate(int(HomeNavigationItem::profile));
        QTRY_VERIFY(findVisible(QStringLiteral("profileSection")));
        // Read without a retry: the position must already be back at 0 when the new section is
        // visible.
        QCOMPARE(flickable->property("contentY").toReal(), 0.0);
        home()->onNavigationUpdate(int(HomeNavigationItem::home));
    }

    // A profile that did not load is said so, with "Try again", instead of a spinner that
    // turns until something else refreshes the home data.
    void aProfileThatDidNotLoadOffersTryAgain()
    {
        // Only GET is hit, so the fault concerns loading alone. It has no count and is not removed
        // before the retry, so the test relies on it being used up by the first load.
        QCOMPARE(service
                     .dev("POST", QStringLiteral("faults"),
                          {{"path", "user/profile/"}, {"method", "GET"}, {"status", 500}})
                     .status,
                 201);
        openHome();
        QVERIFY(!home()->profile());
        home()->onNavigationUpdate(int(HomeNavigationItem::profile));
        QQuickItem *retry = nullptr;
        QTRY_VERIFY((retry = findVisible(QStringLiteral("retryProfileButton"))));
        // The failure and the spinner exclude each other, both now and after the successful retry.
        QVERIFY(!findVisible(QStringLiteral("profileLoading")));

        test::click(retry);
        QTRY_VERIFY_WITH_TIMEOUT(home()->profile() && !home()->isLoading(), 20000);
        QTRY_VERIFY(!findVisible(QStringLiteral("profileLoadFailed")));
        QVERIFY(!findVisible(QStringLiteral("profileLoading")));
        home()->onNavigationUpdate(int(HomeNavigationItem::home));
    }

    void settingsShowTheVersionAndSignOut()
    {
        home()->onNavigationUpdate(int(HomeNavigationItem::settings));
        QTRY_VERIFY(findVisible(QStringLiteral("settingsSection")));
        // Both strings are exact, so a new version or build number has to be entered here too.
        QCOMPARE(test::textOf(findVisible(QStringLiteral("appVersion")), QStringLiteral("value")),
                 QStringLiteral("2.0.5"));
        QCOMPARE(test::textOf(findVisible(QStringLiteral("buildNumber")), QStringLiteral("value")),
                 QStringLiteral("2025.03.027"));

        // "Limit upload speed": pressed as a user presses it, it holds at once, with the speed.
        QQuickItem *limit = findVisible(QStringLiteral("limitUploadSpeedSwitch"));
        QVERIFY(limit);
        // The switch must start off, because each click below merely flips it.
        QVERIFY(!UploadSettings::instance()->limited());
        QVERIFY(!findVisible(QStringLiteral("uploadSpeedLimit"))->isEnabled());
        test::click(limit);
        QTRY_VERIFY(UploadSettings::instance()->limited());
        QVERIFY(limit->property("checked").toBool());
        // Expects 20 Mbps as the preset speed. The rate comes from UploadPace's own conversion, so
        // this checks that the setting reaches it, not the arithmetic.
        QCOMPARE(UploadPace::instance()->bytesPerSecond(), UploadPace::bytesPerSecondOfMbps(20));
        QVERIFY(findVisible(QStringLiteral("uploadSpeedLimit"))->isEnabled());
        test::saveShot(window, QStringLiteral("settings-uploads"));
        test::click(limit);
        QTRY_VERIFY(!UploadSettings::instance()->limited());
        // A rate of 0 means that no limit applies.
        QCOMPARE(UploadPace::instance()->bytesPerSecond(), 0);

        QPointer<DialogRequest> dialog;
        // Connected before the click, as a dialog opened earlier would be missed. The request
        // object is taken from the dialog's properties, so the test can answer it without looking
        // for its buttons.
        connect(Navigator::instance(), &Navigator::dialogOpened, this,
                [&dialog](quint64, const QUrl &, const QVariantMap &properties, int) {
                    dialog = properties.value(QStringLiteral("request")).value<DialogRequest *>();
                });
        QQuickItem *logOut = findVisible(QStringLiteral("logOutButton"));
        QVERIFY(logOut);
        test::click(logOut);
        QTRY_VERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Log Out?"));
        // Signing out waits for this answer; the click on the button only opens the question.
        dialog->choosePositive();
        // The login page must be the only route left, so going back cannot lead to the home page.
        // With the token gone as well, a test added after this one would have to sign in first.
        QTRY_COMPARE(Navigator::instance()->routeNames(), QStringList{"/login"});
        QVERIFY(AuthController::to()->getAccessToken().isEmpty());
    }
};

// Supplies main() and runs the slots. The .moc include after it is needed because a class with
// Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(HomeUiTest)
#include "HomeUiTest.moc"
