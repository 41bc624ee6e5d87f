/*
 * Drives the sign-in form with real mouse and key events and checks what it shows, which requests
 * it sends and where it navigates. One service process, one window and one form serve the whole
 * run, and the tests build on each other in the order they are declared: the empty submit leaves
 * errors under both fields, the next test types a valid email, and the wrong-password test submits
 * that same email. Requests are observed through a log that a test clears before the action it
 * wants to count.
 */
#include "app/auth/LoginController.h"
#include "app/kit/Notifier.h"
#include "app/navigation/Navigator.h"
#include "core/Registry.h"
#include "support/ApiRequestLog.h"
#include "support/QuickItems.h"
#include "support/ServiceProcess.h"
#include "support/app/AppUnderTest.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(PivraPlugin)

using namespace pivra;

// The sign-in screen in the real root window, against the stand-in service.
class LoginUiTest : public QObject
{
    Q_OBJECT

    test::ServiceProcess service;
    // Collects one text line per request, such as "Url:user/login/", which the tests search or
    // count.
    test::ApiRequestLog requests;
    QQmlApplicationEngine *engine = nullptr;
    QQuickWindow *window = nullptr;

    QQuickItem *findVisible(const QString &objectName) const { return test::findVisible(window, objectName); }
    // The text input inside one of the form's labelled fields.
    QQuickItem *inputOf(const QString &fieldName) const
    {
        QQuickItem *field = findVisible(fieldName);
        return field ? field->findChild<QQuickItem *>(QStringLiteral("field")) : nullptr;
    }
    QString errorShownUnder(const QString &fieldName) const
    {
        // A field that is not found and a field without an error both give an empty string, so a
        // test that expects no error should know the field is there.
        QQuickItem *field = findVisible(fieldName);
        return field ? field->property("errorText").toString() : QString();
    }
    // Page transitions finished: items are where they will stay.
    void waitForPages() { test::waitForPages(window); }
    void type(const QString &text)
    {
        // toLatin1() turns a character outside Latin-1 into 0, so the typed text has to stay
        // within that set.
        for (QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }
    void typeInto(const QString &fieldName, const QString &text)
    {
        QQuickItem *input = inputOf(fieldName);
        QVERIFY(input);
        test::click(input);
        // Key events go to the item that has the focus, so typing has to wait until the click has
        // moved it here.
        QTRY_VERIFY(input->hasActiveFocus());
        type(text);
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
        // Opens the sign-in screen directly and drops whatever the start-up had opened, so the
        // result does not depend on the start screen's decision.
        Navigator::instance()->offAllNamed(QStringLiteral("/login"));
        QTRY_VERIFY(findVisible(QStringLiteral("loginView")));
        waitForPages();
    }

    void cleanupTestCase()
    {
        // Takes the window and its QML items down before the controllers in the registry are
        // cleared.
        delete engine;
        ServiceRegistry::instance().clear();
    }

    void anEmptyFormShowsBothErrorsAndSendsNothing()
    {
        requests.clear();
        QQuickItem *login = findVisible(QStringLiteral("loginButton"));
        QVERIFY(login);
        test::click(login);
        QTRY_COMPARE(errorShownUnder(QStringLiteral("emailField")),
                     QStringLiteral("Email can't be empty."));
        QCOMPARE(errorShownUnder(QStringLiteral("passwordField")),
                 QStringLiteral("Password can't be empty."));
        QVERIFY(findVisible(QStringLiteral("loginView")));
        // A request that is not sent gives no signal to wait for, so the test allows 300 ms for
        // one to show up in the log.
        QTest::qWait(300);
        QVERIFY2(!requests.lines().contains(QStringLiteral("Url:user/login/")),
                 qPrintable(requests.lines().join(u';')));
        QVERIFY(!Notifier::instance()->overlayVisible());
    }

    void aFieldRechecksItselfWhileCorrected()
    {
        typeInto(QStringLiteral("emailField"), QStringLiteral("demo@pivra"));
        QTRY_COMPARE(errorShownUnder(QStringLiteral("emailField")),
                     QStringLiteral("Please enter a valid email."));
        // Typed without a new click, since the field still has the focus and the cursor stands at
        // the end.
        type(QStringLiteral(".test"));
        QTRY_COMPARE(errorShownUnder(QStringLiteral("emailField")), QString());
    }

    void theEyeButtonShowsAndHidesThePassword()
    {
        QQuickItem *input = inputOf(QStringLiteral("passwordField"));
        QVERIFY(input);
        QCOMPARE(input->property("echoMode").toInt(), 2); // TextInput.Password
        QQuickItem *eye = findVisible(QStringLiteral("togglePasswordButton"));
        QVERIFY(eye);
        test::click(eye);
        QTRY_COMPARE(input->property("echoMode").toInt(), 0); // TextInput.Normal
        // The second press also leaves the field hidden again for the tests after this one.
        test::click(eye);
        QTRY_COMPARE(input->property("echoMode").toInt(), 2);
    }

    void aWrongPasswordShowsTheServicesMessageInTheSorryNotice()
    {
        requests.clear();
        // Only the password is typed; the email is still the one entered by the correction test.
        typeInto(QStringLiteral("passwordField"), QStringLiteral("not-the-password"));
        QTRY_COMPARE(errorShownUnder(QStringLiteral("passwordField")), QString());
        test::click(findVisible(QStringLiteral("loginButton")));
        QTRY_COMPARE(Notifier::instance()->noticeTitle(), QStringLiteral("Sorry..."));
        QCOMPARE(Notifier::instance()->noticeMessage(),
                 QStringLiteral("Invalid email or password."));
        QQuickItem *shown = nullptr;
        QTRY_VERIFY((shown = findVisible(QStringLiteral("noticeMessage"))));
        QCOMPARE(shown->property("text").toString(), QStringLiteral("Invalid email or password."));
        QQuickItem *card = findVisible(QStringLiteral("styledNotice"));
        QVERIFY(card);
        QVERIFY(card->height() > 0); // drawn, not collapsed
        QVERIFY(!Notifier::instance()->overlayVisible());
        QTRY_VERIFY(
            !findVisible(QStringLiteral("overlayStatus"))); // its fade-out still takes clicks
        // One press sends exactly one sign-in request. The log was cleared at the start of this
        // test, so earlier ones do not count.
        QCOMPARE(requests.count(QStringLiteral("Url:user/login/")), 1);
        // The form keeps its values and stays on the sign-in screen.
        QCOMPARE(Navigator::instance()->routeNames(), QStringList{QStringLiteral("/login")});
        QCOMPARE(inputOf(QStringLiteral("emailField"))->property("text").toString(),
                 QStringLiteral("demo@pivra.test"));
    }

    void forgotPasswordOpensItsScreenAndBackReturns()
    {
        test::click(findVisible(QStringLiteral("forgotPasswordButton")));
        QTRY_VERIFY(findVisible(QStringLiteral("forgotPasswordView")));
        // The new page lies on top of the sign-in page and does not replace it, which is what lets
        // the back button return there.
        QCOMPARE(Navigator::instance()->routeNames(),
                 (QStringList{QStringLiteral("/login"), QStringLiteral("/forgot-password")}));
        // The page is still moving when its items become visible, and a click aimed at a moving
        // button could miss it.
        waitForPages();
        QQuickItem *back = findVisible(QStringLiteral("backButton"));
        QVERIFY(back);
        test::click(back);
        QTRY_COMPARE(Navigator::instance()->routeNames(), QStringList{QStringLiteral("/login")});
    }
};

QTEST_MAIN(LoginUiTest)
#include "LoginUiTest.moc"
