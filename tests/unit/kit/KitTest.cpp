/*
 * Drives the dialogs, notices and small utilities of the app kit through the process-wide
 * Navigator, and reads the results back from the current route, from properties and from signals.
 * initTestCase installs a single route and a Notifier with short durations, and the tests share
 * both, so a test that opens a dialog has to bring the stack back to "/home" before it ends. The
 * link and folder tests swap the opener in Utils for a lambda that records addresses, then put the
 * previous one back.
 */
#include "app/kit/AppDialogs.h"
#include "app/kit/Notifier.h"
#include "app/kit/Utils.h"
#include "app/navigation/Navigator.h"
#include "core/AppSettings.h"
#include "core/Registry.h"
#include "support/TaskWait.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pivra;

// Qt Test runs the slots in the order they are declared. No init() resets the stack between them,
// so a dialog left open by one test would still be there in the next.
class KitTest : public QObject
{
    Q_OBJECT

    Navigator *nav = Navigator::instance();
    // A borrowed pointer: the registry receives the Notifier as a unique_ptr. It stays null until
    // initTestCase has registered the object.
    Notifier *notifier = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        // Only the name is filled in, with no screen and no binding, because these tests look at
        // route names alone.
        RouteDefinition home;
        home.name = QStringLiteral("/home");
        nav->setRoutes({home});
        nav->offAllNamed(QStringLiteral("/home"));
        // Times of 200 ms let the notices vanish well within the five seconds that QTRY_VERIFY
        // waits by default. The object is registered as a UserNotifier, and Notifier::instance()
        // is read only after that.
        ServiceRegistry::instance().put<UserNotifier>(
            std::make_unique<Notifier>(Notifier::Durations{.noticeMs = 200, .snackbarMs = 200}), {}, true);
        notifier = Notifier::instance();
    }

    void cleanupTestCase() { ServiceRegistry::instance().clear(); }

    void confirmationDialogButtons_data()
    {
        // A QVariant column can tell "not given" from "given but empty": isValid() is false for
        // QVariant() and true for QVariant(QString()). Both rows must still end without a second
        // button.
        QTest::addColumn<QVariant>("negative");
        QTest::addColumn<QString>("positiveText");
        QTest::addColumn<bool>("showsNegative");
        QTest::newRow("defaults") << QVariant() << "Ok" << false;
        QTest::newRow("empty refusal") << QVariant(QString()) << "Ok" << false;
        QTest::newRow("two buttons") << QVariant(QStringLiteral("Cancel")) << "Ok" << true;
    }
    void confirmationDialogButtons()
    {
        QFETCH(QVariant, negative);
        QFETCH(QString, positiveText);
        QFETCH(bool, showsNegative);
        DialogRequest::Options options{.message = QStringLiteral("Delete?"), .title = QStringLiteral("Confirm")};
        // The "defaults" row skips this assignment, so it tests what the options hold by
        // themselves.
        if (negative.isValid())
            options.negativeButtonText = negative.toString();
        DialogRequest *request = AppDialogs::show(options);
        QCOMPARE(request->positiveButtonText(), positiveText);
        QCOMPARE(request->showsNegativeButton(), showsNegative);
        QVERIFY(!request->dismissible());
        // The choice also closes a dialog that shows no negative button, so the same call returns
        // to "/home" in all three rows.
        request->chooseNegative();
        QCOMPARE(nav->currentRoute(), QStringLiteral("/home"));
    }

    // The positive action notes the route it sees while it runs. Reading "/home" there and not
    // "/dialog" shows that the dialog has already left the stack, so a page opened by an action is
    // not closed again along with the dialog.
    void aButtonClosesTheDialogBeforeItsActionRuns()
    {
        QString routeDuringAction;
        bool negativeRan = false;
        DialogRequest *request = AppDialogs::show({.message = QStringLiteral("Log out?"),
                                                   .title = QStringLiteral("Log Out"),
                                                   .positiveButtonText = QStringLiteral("Yes"),
                                                   .negativeButtonText = QStringLiteral("No"),
                                                   .onClickPositive = [&] { routeDuringAction = nav->currentRoute(); },
                                                   .onClickNegative = [&] { negativeRan = true; }});
        QCOMPARE(nav->currentRoute(), QStringLiteral("/dialog"));
        request->choosePositive();
        QCOMPARE(routeDuringAction, QStringLiteral("/home"));
        QVERIFY(!negativeRan);
    }

    void anAwaitedDialogResumesWithTheAnswer()
    {
        // The spy has to exist before ask(), because the dialog opens during that call and the
        // signal's arguments are how this test gets hold of the request.
        QSignalSpy opened(nav, &Navigator::dialogOpened);
        auto answer = AppDialogs::ask({.message = QStringLiteral("Resume?"), .title = QStringLiteral("Pending"),
                                       .negativeButtonText = QStringLiteral("Later")});
        QCOMPARE(opened.size(), 1);
        auto *request = opened.first().at(2).toMap().value(QStringLiteral("request")).value<DialogRequest *>();
        QVERIFY(request);
        // The zero timer fires only when events are processed, so the answer comes after the wait
        // below has begun. Passing the request as context drops the call if the request is
        // destroyed first.
        QTimer::singleShot(0, request, &DialogRequest::chooseNegative);
        QCOMPARE(test::waitForTask(std::move(answer), std::chrono::seconds(5)), DialogAnswer::Negative);
    }

    // Navigation takes the dialog away without a button being pressed. The task must still finish,
    // or its caller would wait forever, and the positive action must not run.
    void aDialogRemovedByNavigationAnswersDismissed()
    {
        bool ran = false;
        auto answer = AppDialogs::ask({.message = QStringLiteral("m"), .title = QStringLiteral("t"),
                                       .onClickPositive = [&] { ran = true; }});
        nav->offAllNamed(QStringLiteral("/home"));
        QCOMPARE(test::waitForTask(std::move(answer), std::chrono::seconds(5)), DialogAnswer::Dismissed);
        QVERIFY(!ran);
    }

    void addFolderDialogRefusesEmptyInput()
    {
        QStringList submitted;
        auto *dialog = AppDialogs::showAddFolderDialog([&](const QString &name) { submitted << name; });
        // QPointer turns null when the controller is destroyed, so the last check can see the
        // deletion without touching freed memory.
        QPointer<TextInputDialogController> guard(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Add New Folder"));
        QCOMPARE(dialog->hintText(), QStringLiteral("Folder Name"));
        QCOMPARE(dialog->text(), QString());
        // A refused submit sets the error, leaves the dialog on the stack and does not call the
        // callback: the list later holds only the three spaces from the second submit.
        QVERIFY(!dialog->submit());
        QCOMPARE(dialog->errorText(), QStringLiteral("Folder name cannot be empty"));
        QCOMPARE(nav->currentRoute(), QStringLiteral("/text-dialog"));

        dialog->setText(QStringLiteral("   ")); // spaces count as text
        QVERIFY(dialog->submit());
        QCOMPARE(submitted, QStringList{QStringLiteral("   ")});
        QCOMPARE(nav->currentRoute(), QStringLiteral("/home"));
        // The check polls because the controller may be deleted a little after submit() has
        // returned.
        QTRY_VERIFY(guard.isNull()); // its controller went with the dialog
    }

    void renameDialogStartsWithTheNameAndUsesTheDefaultError()
    {
        auto *dialog = AppDialogs::showRenameFileDialog(QStringLiteral("Haldi"), [](const QString &) {});
        QCOMPARE(dialog->text(), QStringLiteral("Haldi"));
        QCOMPARE(dialog->positiveButtonText(), QStringLiteral("Rename"));
        dialog->setText(QString());
        QVERIFY(!dialog->submit());
        QCOMPARE(dialog->errorText(), QStringLiteral("Field cannot be empty"));
        dialog->setText(QStringLiteral("Mehendi"));
        // Called without a text of its own, the check passes with "Mehendi" in the dialog.
        // Validating does not submit, so the dialog stays open until cancel().
        QVERIFY(dialog->validateInput(std::nullopt));
        QCOMPARE(dialog->errorText(), QString());
        dialog->cancel();
        QCOMPARE(nav->currentRoute(), QStringLiteral("/home"));
    }

    void editingClearsTheErrorUntilTheNextEmptySubmit()
    {
        auto *dialog = AppDialogs::showAddFolderDialog([](const QString &) {});
        QSignalSpy errors(dialog, &TextInputDialogController::errorTextChanged);
        QVERIFY(!dialog->submit());
        dialog->setText(QStringLiteral("a"));
        QCOMPARE(dialog->errorText(), QString());
        // This edit sends no signal, since the error is already empty. The count of three below
        // comes from the first refusal, the edit to "a" and the second refusal.
        dialog->setText(QString());
        QVERIFY(!dialog->submit());
        QCOMPARE(dialog->errorText(), QStringLiteral("Folder name cannot be empty"));
        QCOMPARE(errors.count(), 3); // shown, cleared, shown again
        dialog->cancel();
        QCOMPARE(nav->currentRoute(), QStringLiteral("/home"));
    }

    // Overlays are not counted: the second call replaces the text of the first, and one
    // dismissOverlay() hides the overlay however many calls showed it. Code that nests overlays
    // cannot rely on matching pairs.
    void twoOverlaysAndOneDismissLeaveNone()
    {
        notifier->showOverlay(QStringLiteral("Please wait..."));
        notifier->showOverlay(QStringLiteral("Saving project..."));
        QCOMPARE(notifier->overlayStatus(), QStringLiteral("Saving project..."));
        notifier->dismissOverlay();
        QVERIFY(!notifier->overlayVisible());
        notifier->dismissOverlay(); // nothing to dismiss: no effect
        QVERIFY(!notifier->overlayVisible());
    }

    void aSecondNoticeReplacesTheFirstOfItsKind()
    {
        notifier->showSnackbar(QStringLiteral("first"));
        notifier->showSnackbar(QStringLiteral("second"), QStringLiteral("Title"));
        QCOMPARE(notifier->snackbarMessage(), QStringLiteral("second"));
        QCOMPARE(notifier->snackbarTitle(), QStringLiteral("Title"));
        QVERIFY(notifier->snackbarVisible());
        QTRY_VERIFY(!notifier->snackbarVisible()); // and it goes by itself

        notifier->showError(QStringLiteral("boom"));
        // Errors, warnings and successes share one notice, so the warning's title, kind and colour
        // take the place of the error's. The title is one that showWarning supplies, as only a
        // message is passed.
        notifier->showWarning(QStringLiteral("not allowed"));
        QCOMPARE(notifier->noticeTitle(), QStringLiteral("Sorry..."));
        QCOMPARE(notifier->noticeKind(), QStringLiteral("warning"));
        // The value is ARGB, so the leading FF makes the colour opaque.
        QCOMPARE(notifier->noticeColor(), QColor::fromRgba(0xFFFCA652));
        notifier->showSuccess(QStringLiteral("Saved"), QStringLiteral("Project saved"));
        QCOMPARE(notifier->noticeColor(), QColor::fromRgba(0xFF2D6A4F));
        QTRY_VERIFY(!notifier->noticeVisible());
    }

    void sharingCopiesTheInvitationThenNotifies()
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        // The system clipboard outlives a test run. Without clearing it, text left by an earlier
        // run could satisfy the contains() check.
        clipboard->clear();
        Utils::sharePhotoSelectionUrl(QStringLiteral("https://g.example/s/1"), QStringLiteral("99"));
        QVERIFY(clipboard->text().contains(QStringLiteral("Selection Link: https://g.example/s/1\n")));
        QCOMPARE(notifier->snackbarMessage(), QStringLiteral("URL copied to clipboard"));
        Utils::shareAiRegistrationUrl(QStringLiteral("https://ai.example/r/5"));
        QCOMPARE(clipboard->text(), QStringLiteral("https://ai.example/r/5"));
    }

    // The rows differ in their scheme. Only http and https may reach the opener; a bare program
    // name and an empty string have no scheme and are refused like the others.
    void onlyWebAddressesGoToTheBrowser_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://example.com/a" << true;
        QTest::newRow("http") << "http://example.com" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("command") << "calc.exe" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyWebAddressesGoToTheBrowser()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        QList<QUrl> seen;
        auto previous = Utils::setOpener([&](const QUrl &u) {
            seen << u;
            return true;
        });
        QCOMPARE(Utils::openUrlInBrowser(url), opened);
        // The return value alone would not show whether a refused address had still been handed to
        // the opener, so the calls are counted too.
        QCOMPARE(seen.size(), opened ? 1 : 0);
        Utils::setOpener(previous);
    }

    void openingAMissingFolderOpensNothing()
    {
        QTemporaryDir dir;
        QList<QUrl> seen;
        auto previous = Utils::setOpener([&](const QUrl &u) {
            seen << u;
            return true;
        });
        QVERIFY(!Utils::openDirectoryInExplorer(dir.path() + QStringLiteral("/missing")));
        QVERIFY(seen.isEmpty());
        // An existing folder reaches the opener as a file URL, a scheme that openUrlInBrowser
        // refuses. The missing subfolder is turned down before the opener is called.
        QVERIFY(Utils::openDirectoryInExplorer(dir.path()));
        QCOMPARE(seen, QList<QUrl>{QUrl::fromLocalFile(dir.path())});
        Utils::setOpener(previous);
    }

    void imageSourceChoice()
    {
        QTemporaryDir dir;
        const QString existing = dir.filePath(QStringLiteral("cover.jpg"));
        // The file must really exist, because localImageSource gives an empty URL for a path with
        // nothing behind it.
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();

        QCOMPARE(Utils::imageSource(QString()), QUrl());
        QCOMPARE(Utils::imageSource(QStringLiteral("https://cdn.example/a.jpg")), QUrl(QStringLiteral("https://cdn.example/a.jpg")));
        QCOMPARE(Utils::imageSource(QStringLiteral("assets/images/placeholder.svg")),
                 QUrl(QStringLiteral("qrc:/Pivra/assets/images/placeholder.svg")));
        // A plain path and a file URL lead to the same result here.
        QCOMPARE(Utils::localImageSource(existing), QUrl::fromLocalFile(existing));
        QCOMPARE(Utils::localImageSource(QUrl::fromLocalFile(existing).toString()), QUrl::fromLocalFile(existing));
        QCOMPARE(Utils::localImageSource(dir.filePath(QStringLiteral("deleted.jpg"))), QUrl()); // placeholder

        // What the service names is loaded only from https, or http on this machine.
        const QStringList refused{existing,
                                  QUrl::fromLocalFile(existing).toString(),
                                  QStringLiteral("http://cdn.example/a.jpg"),
                                  QStringLiteral("ftp://cdn.example/a.jpg"),
                                  QStringLiteral("data:image/png;base64,AAAA"),
                                  QStringLiteral("qrc:/Pivra/assets/images/placeholder.svg"),
                                  QStringLiteral("assets/../../etc/passwd"),
                                  QStringLiteral("https:///a.jpg")};
        for (const QString &address : refused)
            QVERIFY2(Utils::imageSource(address).isEmpty(), qPrintable(address));
        // Plain http on this machine only while the service itself is on this machine.
        const QUrl local(QStringLiteral("http://127.0.0.1:8000/media/a.jpg"));
        // The same address is tried twice, first under the default settings and then with the
        // service on this machine, so apiBaseUrl alone makes the difference.
        AppSettings settings = AppSettings::defaults();
        AppSettings::setCurrent(settings);
        QVERIFY(Utils::imageSource(local.toString()).isEmpty());
        settings.apiBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:8000/api/v5/"));
        AppSettings::setCurrent(settings);
        QCOMPARE(Utils::imageSource(local.toString()), local);
        // The current settings are shared by the whole process and would otherwise carry the
        // loopback service into later code.
        AppSettings::setCurrent(AppSettings::defaults());
    }
};

// The clipboard needs a QGuiApplication, which QTEST_GUILESS_MAIN would not create.
QTEST_MAIN(KitTest)
#include "KitTest.moc"
