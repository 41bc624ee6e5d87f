// The business screen in the real root window, signed in against the stand-in service: the side
// navigation at both widths, the details form from "Edit" to the saved overview, and the role
// change as one dialog.

#include "app/auth/AuthController.h"
#include "app/business/BusinessController.h"
#include "app/business/BusinessDetailsController.h"
#include "app/business/TeamManagementController.h"
#include "app/navigation/Navigator.h"
#include "core/Registry.h"
#include "support/ApiRequestLog.h"
#include "support/QuickItems.h"
#include "support/ServiceProcess.h"
#include "support/TaskWait.h"
#include "support/app/AppUnderTest.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(PivraPlugin)

using namespace pivra;

// Qt Test runs the private slots in the order they are declared, which matters here because the
// window and the records carry over between them.
class BusinessUiTest : public QObject
{
    Q_OBJECT

    test::ServiceProcess service;
    // Started before the engine exists. Counts are taken by prefix, so the tail of a logged line
    // does not matter.
    test::ApiRequestLog requests;
    // Owned here and deleted in cleanupTestCase. The window comes from showAppWindow and is only
    // borrowed.
    QQmlApplicationEngine *engine = nullptr;
    QQuickWindow *window = nullptr;

    // Gives null when no visible item has the name, so the negated call is used to check that
    // something is absent.
    QQuickItem *findVisible(const QString &objectName) const
    {
        return test::findVisible(window, objectName);
    }
    QString textOf(const QString &objectName) const { return test::textOf(window, objectName); }
    // Looked up on each call and used only after initTestCase has seen the controller registered.
    BusinessController *screen() { return ServiceRegistry::instance().find<BusinessController>(); }
    // A failed check in here returns from press alone: the test is marked as failed, but the
    // calling slot goes on to its next line.
    void press(const QString &objectName)
    {
        QQuickItem *item = findVisible(objectName);
        QVERIFY2(item, qPrintable(objectName));
        // Emits the signal directly, so the item's position and whatever lies over it play no
        // part.
        QMetaObject::invokeMethod(item, "clicked");
    }
    // The text field inside a labelled form field.
    QQuickItem *input(const QString &objectName)
    {
        // Null both when the labelled field is not shown and when it has no visible input. The
        // details test uses that to tell read-only from editing.
        QQuickItem *field = findVisible(objectName);
        return field ? test::findVisible(field, QStringLiteral("field")) : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(service.start(), qPrintable(service.errorText()));
        test::useService(service);
        requests.start();

        engine = new QQmlApplicationEngine;
        window = test::showAppWindow(*engine);
        QVERIFY(window);

        const auto [access, refresh] = service.signIn();
        QVERIFY(!access.isEmpty());
        test::waitForTask(AuthController::to()->saveCredentials(access, refresh, Profile{}));
        Navigator::instance()->offAllNamed(QStringLiteral("/home"));
        QVERIFY(Navigator::instance()->toNamed(QStringLiteral("/business")));
        // The waits build on one another: screen() needs the registered controller, and the
        // overview is looked for once loading has ended.
        QTRY_VERIFY(ServiceRegistry::instance().isRegistered<BusinessController>());
        QTRY_VERIFY_WITH_TIMEOUT(!screen()->isLoading(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(findVisible(QStringLiteral("businessOverviewView")), 20000);
    }

    void cleanupTestCase()
    {
        // The QML items go before the registry is cleared, while the controllers they are bound to
        // are still there.
        delete engine;
        ServiceRegistry::instance().clear();
    }

    void theSideNavigationIsNarrowUpTo1200()
    {
        QQuickItem *navigation = findVisible(QStringLiteral("businessSideNavigation"));
        QVERIFY(navigation);
        // Compared before any resize, so the window has to open at 1200 or narrower. The limit is
        // inclusive: 1200 gives 60, 1201 gives 240.
        QTRY_COMPARE(navigation->width(), 60.0);
        window->resize(1201, 720);
        QTRY_COMPARE(navigation->width(), 240.0);
        window->resize(1200, 720);
        QTRY_COMPARE(navigation->width(), 60.0);
    }

    void detailsAreEditedAndTheOverviewShowsTheSavedRecord()
    {
        QTRY_COMPARE(textOf(QStringLiteral("summaryNameValue")),
                     QStringLiteral("Lumen & Co. Studio"));
        press(QStringLiteral("overviewEditDetails"));
        QTRY_VERIFY(findVisible(QStringLiteral("businessDetailsView")));
        QVERIFY(!screen()->detailsController()->editMode()); // opened read-only
        QVERIFY(findVisible(QStringLiteral("shown_Business Name")));
        QVERIFY(!input(QStringLiteral("field_Business Name")));

        press(QStringLiteral("detailsEditToggle"));
        QTRY_VERIFY(input(QStringLiteral("field_Business Name")));
        // Emptied: refused under the field, nothing sent.
        input(QStringLiteral("field_Business Name"))->setProperty("text", QString());
        // Counted just before the press, so that only a request caused by this save would make a
        // difference.
        const int before = requests.countStartingWith(QStringLiteral("Url:business/update"));
        press(QStringLiteral("detailsSave"));
        QTRY_COMPARE(
            findVisible(QStringLiteral("field_Business Name"))->property("errorText").toString(),
            QStringLiteral("Field can't be empty."));
        // Checked after the error text has appeared, when the refused save has already been
        // handled.
        QCOMPARE(requests.countStartingWith(QStringLiteral("Url:business/update")), before);

        input(QStringLiteral("field_Business Name"))
            ->setProperty("text", QStringLiteral("Lumen Photo House"));
        QTRY_COMPARE(
            findVisible(QStringLiteral("field_Business Name"))->property("errorText").toString(),
            QString());
        press(QStringLiteral("detailsSave"));
        // Leaving edit mode is the sign that the save went through; the wait is long because the
        // service has to answer first.
        QTRY_VERIFY_WITH_TIMEOUT(!screen()->detailsController()->editMode(), 20000);
        QTRY_VERIFY(!screen()->detailsController()->isLoading());
        QTRY_VERIFY(findVisible(QStringLiteral("shown_Business Name")));
        QVERIFY(!input(QStringLiteral("field_Business Name")));

        screen()->onNavItemSelected(0);
        QTRY_COMPARE(textOf(QStringLiteral("summaryNameValue")),
                     QStringLiteral("Lumen Photo House"));
    }

    void aRoleChangeIsOneDialogAndOneRequest()
    {
        press(QStringLiteral("businessNavTeam"));
        QTRY_VERIFY(findVisible(QStringLiteral("teamManagementView")));
        TeamManagementController *team = screen()->teamController();
        // More than one row is needed because the test works on the member at index 1.
        QTRY_VERIFY_WITH_TIMEOUT(!team->membersLoading() && team->members()->rowCount() > 1, 20000);
        QTRY_VERIFY(findVisible(QStringLiteral("editRole")));

        // The order of the buttons is taken to match the model's rows: button 1 is pressed here
        // and row 1 is read at the end.
        const auto editButtons =
            test::visibleItems(window->contentItem(), QStringLiteral("editRole"));
        QVERIFY(editButtons.size() >= 2);
        QMetaObject::invokeMethod(editButtons.at(1), "clicked"); // the second member: not oneself
        QTRY_VERIFY(findVisible(QStringLiteral("roleChangeDialog")));
        QVERIFY(textOf(QStringLiteral("roleChangeMessage"))
                    .startsWith(QStringLiteral("Change role for ")));

        // Cancel sends nothing.
        const QString prefix = QStringLiteral("Url:business/") +
                               screen()->currentBusiness()->id.value() +
                               QStringLiteral("/update-member");
        press(QStringLiteral("roleChangeCancel"));
        QTRY_VERIFY(!findVisible(QStringLiteral("roleChangeDialog")));
        QCOMPARE(requests.countStartingWith(prefix), 0);

        QMetaObject::invokeMethod(editButtons.at(1), "clicked");
        QTRY_VERIFY(findVisible(QStringLiteral("roleChangeDialog")));
        press(QStringLiteral("roleChoice_viewer"));
        QCOMPARE(team->roleChangeRole(), QStringLiteral("viewer"));
        press(QStringLiteral("roleChangeUpdate"));
        QTRY_VERIFY(!findVisible(QStringLiteral("roleChangeDialog")));
        QTRY_COMPARE(requests.countStartingWith(prefix), 1);
        QTRY_VERIFY(!team->membersLoading());
        QCOMPARE(team->members()->index(1).data(MemberListModel::RoleTextRole).toString(),
                 QStringLiteral("Viewer"));
        // Counted again once the members have reloaded, to catch a second request that came after
        // the first was seen.
        QCOMPARE(requests.countStartingWith(prefix), 1);
    }
};

QTEST_MAIN(BusinessUiTest)
#include "BusinessUiTest.moc"
