/*
 * Drives the application's root window with synthetic clicks and keys and checks the start screen,
 * the scaling of sizes, the dialogs and the busy overlay. One engine and one window are created up
 * front and shared by the tests, so their order matters: the first test swaps the route table for
 * a splash screen that stays put, and the dialog tests rely on returning to it. Items are looked
 * up by object name, while the navigator and notifier singletons tell what the app believes is
 * open.
 */
#include "app/kit/AppDialogs.h"
#include "app/kit/Notifier.h"
#include "app/navigation/Navigator.h"
#include "core/Registry.h"
#include "support/QuickItems.h"
#include "support/app/AppUnderTest.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(PivraPlugin)

using namespace pivra;

// The real root window with the real route table, driven the way a user drives it.
class ShellUiTest : public QObject
{
    Q_OBJECT

    QQmlApplicationEngine *engine = nullptr;
    QQuickWindow *window = nullptr;

    // Finds an item whether it shows or not, and gives null when there is none. Use findVisible to
    // check that something has appeared or gone.
    QQuickItem *find(const char *objectName) const
    {
        return window->findChild<QQuickItem *>(QString::fromLatin1(objectName));
    }
    QQuickItem *findVisible(const char *objectName) const
    {
        return test::findVisible(window, QString::fromLatin1(objectName));
    }
    // Evaluates a QML expression in the root window's own context (its imports included).
    QVariant qml(const QString &expression) const
    {
        // A failing expression gives an invalid QVariant, whose toReal() is 0, so the size checks
        // fail instead of passing by accident.
        QQmlExpression e(qmlContext(window), window, expression);
        return e.evaluate();
    }
    void type(const QString &text)
    {
        // The keys go to the window and from there to the item with focus, so the field has to be
        // focused first. Only Latin-1 text can be typed this way.
        for (QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }

private Q_SLOTS:
    void initTestCase()
    {
        engine = new QQmlApplicationEngine;
        window = test::showAppWindow(*engine, QSize());
        QVERIFY(window);
    }

    void cleanupTestCase()
    {
        delete engine;
        ServiceRegistry::instance().clear();
    }

    void theWindowStartsOnTheSplashScreen()
    {
        QCOMPARE(window->title(), QStringLiteral("Pivra Studio"));
        QCOMPARE(window->minimumSize(), QSize(800, 600));
        QCOMPARE(Navigator::instance()->routeNames(), QStringList{QStringLiteral("/splash")});
        QTRY_VERIFY(find("splashView"));
        QQuickItem *logo = find("splashLogo");
        QVERIFY(logo);
        QVERIFY(logo->width() <= 120);
        QTRY_COMPARE(logo->property("status").toInt(), 1); // Image.Ready: the artwork loads

        // From here on a splash without its start-up decision, so nothing navigates away while
        // the dialogs below are open.
        RouteDefinition still;
        still.name = QStringLiteral("/splash");
        still.screen = QUrl(QStringLiteral("qrc:/Pivra/SplashView.qml"));
        Navigator::instance()->setRoutes({still});
        Navigator::instance()->offAllNamed(QStringLiteral("/splash"));
    }

    void scaledSizesFollowTheWindow()
    {
        window->resize(1200, 720);
        // The resize reaches QML some time later, hence the wait; once the first size is right,
        // the others are read directly.
        QTRY_COMPARE(qml(QStringLiteral("Dimens.kSizedBoxH12")).toReal(), 12.0);
        QCOMPARE(qml(QStringLiteral("Dimens.kSizedBoxW16")).toReal(), 16.0);
        QCOMPARE(qml(QStringLiteral("AppTextStyle.body1.pixelSize")).toReal(), 16.0);
        // Against 1200 x 720, the width grows by 1.5 and the height by 2: 12 becomes 24 by height,
        // 16 becomes 24 by width, and the radius 8 becomes 12.
        window->resize(1800, 1440);
        QTRY_COMPARE(qml(QStringLiteral("Dimens.kSizedBoxH12")).toReal(), 24.0); // heights by the height ratio
        QCOMPARE(qml(QStringLiteral("Dimens.kSizedBoxW16")).toReal(), 24.0);     // widths by the width ratio
        QCOMPARE(qml(QStringLiteral("Dimens.r(8)")).toReal(), 12.0);             // radii by the smaller ratio
        // Later tests share this window, so its size is put back.
        window->resize(1200, 720);
    }

    void clickingADialogButtonClosesItThenRunsTheAction()
    {
        QString routeSeenByAction;
        // The action notes the route it sees when it runs. "/splash" proves that the dialog had
        // already left the navigator; run too early, the action would still see "/dialog".
        AppDialogs::show({.message = QStringLiteral("Are you sure you want to log out?"),
                          .title = QStringLiteral("Log Out"),
                          .positiveButtonText = QStringLiteral("Yes"),
                          .negativeButtonText = QStringLiteral("No"),
                          .onClickPositive = [&] { routeSeenByAction = Navigator::instance()->currentRoute(); }});
        QQuickItem *yes = nullptr;
        QTRY_VERIFY((yes = findVisible("positiveButton")));
        // The button can be found before it has been laid out, and a click needs its final size.
        QTRY_VERIFY(yes->width() > 0);
        QVERIFY(findVisible("negativeButton"));
        QTest::qWait(300); // the popup's opening transition
        test::click(yes);
        QTRY_COMPARE(routeSeenByAction, QStringLiteral("/splash"));
        QTRY_VERIFY(!findVisible("positiveButton"));
    }

    void aConfirmationDialogIgnoresClicksOutside()
    {
        DialogRequest *request = AppDialogs::show({.message = QStringLiteral("m"), .title = QStringLiteral("t")});
        QPointer<DialogRequest> guard(request);
        QTRY_VERIFY(findVisible("positiveButton"));
        QVERIFY(!findVisible("negativeButton")); // no refusal text: a single "Ok"
        QTest::qWait(300);
        // The point lies in the window's corner, outside the dialog.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // That nothing happens cannot be waited for, so a wrong close gets 100 ms to show before
        // the route is checked.
        QTest::qWait(100);
        QCOMPARE(Navigator::instance()->currentRoute(), QStringLiteral("/dialog"));
        test::click(findVisible("positiveButton"));
        QTRY_COMPARE(Navigator::instance()->currentRoute(), QStringLiteral("/splash"));
    }

    void aTextDialogShowsItsErrorAndClosesOnAClickOutside()
    {
        QStringList submitted;
        AppDialogs::showAddFolderDialog([&](const QString &name) { submitted << name; });
        QQuickItem *create = nullptr;
        QTRY_VERIFY((create = findVisible("submitButton")));
        QTest::qWait(300);
        test::click(create);
        QTRY_VERIFY(findVisible("dialogField"));
        // The dialog's controller is registered under the id of its navigator entry, which is the
        // top one while the dialog is open.
        auto *controller = ServiceRegistry::instance().find<TextInputDialogController>(
            QString::number(Navigator::instance()->top()->id));
        QCOMPARE(controller->errorText(), QStringLiteral("Folder name cannot be empty"));
        QVERIFY(submitted.isEmpty());

        // Puts the focus in the field; without it the typed keys would not arrive there.
        test::click(findVisible("dialogField"));
        type(QStringLiteral("Sangeet"));
        QTRY_COMPARE(controller->text(), QStringLiteral("Sangeet"));
        // Unlike the confirmation dialog, this one closes on a click outside, even with text typed
        // in.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTRY_COMPARE(Navigator::instance()->currentRoute(), QStringLiteral("/splash"));
        QVERIFY(submitted.isEmpty()); // closed without submitting
    }

    // Typing hides the error line; emptying the field and submitting again shows it again.
    void aTextDialogShowsItsErrorAgainAfterTheFieldWasEmptied()
    {
        TextInputDialogController *controller = AppDialogs::showAddFolderDialog([](const QString &) {});
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = findVisible("dialogField")));
        // The named dialog field wraps an inner input; the wrapper carries the error text, the
        // inner item takes focus and keys.
        QQuickItem *input = field->findChild<QQuickItem *>(QStringLiteral("field"));
        QTRY_VERIFY(input->hasActiveFocus()); // the dialog has opened
        const QString error = QStringLiteral("Folder name cannot be empty");

        test::click(findVisible("submitButton"));
        QTRY_COMPARE(field->property("errorText").toString(), error);
        test::click(input);
        type(QStringLiteral("a"));
        QTRY_COMPARE(controller->text(), QStringLiteral("a"));
        QCOMPARE(field->property("errorText").toString(), QString());
        QTest::keyClick(window, Qt::Key_Backspace);
        QTRY_COMPARE(controller->text(), QString());

        test::click(findVisible("submitButton"));
        QTRY_COMPARE(field->property("errorText").toString(), error);
        QCOMPARE(Navigator::instance()->currentRoute(), QStringLiteral("/text-dialog"));
        // Closes the dialog through its controller, so the next test starts on the splash screen
        // again.
        controller->cancel();
        QTRY_COMPARE(Navigator::instance()->currentRoute(), QStringLiteral("/splash"));
    }

    void theBusyOverlayShowsItsStatus()
    {
        Notifier::instance()->showOverlay(QStringLiteral("Saving project..."));
        QQuickItem *status = nullptr;
        QTRY_VERIFY((status = findVisible("overlayStatus")));
        QCOMPARE(status->property("text").toString(), QStringLiteral("Saving project..."));
        // The overlay stays up until it is dismissed, and it must be gone before another test
        // clicks in this window.
        Notifier::instance()->dismissOverlay();
        QTRY_VERIFY(!findVisible("overlayStatus"));
    }
};

QTEST_MAIN(ShellUiTest)
#include "ShellUiTest.moc"
