// AI delivery in the real window against the stand-in service, clicked through as a user would:
// a project without the service shows the activation panel, "Activate AI Service" turns it on,
// the QR code shows and is saved as a PNG, registrations arrive twenty at a time, and the error
// panel's "Try Again" recovers after an injected failure. With PIVRA_SHOT_DIR set (and the xcb
// platform) it leaves a picture of each step.

#include "app/ai/AiDeliveryController.h"
#include "app/kit/Notifier.h"
#include "app/kit/Utils.h"
#include "app/navigation/Navigator.h"
#include "app/projects/ManageProjectController.h"
#include "core/Registry.h"
#include "data/auth/TokenStorage.h"
#include "support/QuickItems.h"
#include "support/ServiceProcess.h"
#include "support/TaskWait.h"
#include "support/app/AppUnderTest.h"

#include <QImageReader>
#include <QJsonDocument>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Names the statically linked QML module's plugin, so that it is linked in and the engine can find
// it.
Q_IMPORT_QML_PLUGIN(PivraPlugin)

using namespace pivra;
using namespace pivra::test;

// The service process keeps its state for the whole run, and Qt Test runs the slots in the order
// they are declared. Activating a service and adding registrations are not undone, so a new test
// should not count on the seeded figures of a project that an earlier one has changed. Faults are
// the exception: cleanup() removes them.
class AiDeliveryWalkUiTest : public QObject
{
    Q_OBJECT

    ServiceProcess service;
    // The access token of the sign-in, kept because openAiDelivery() also asks the service for the
    // project directly, outside the app.
    QString access;
    // The service's own description of its seeded data. Tests look up ids in it by key, such as
    // wedding_project_id, and do not write them out.
    QJsonObject seeded;
    QTemporaryDir dir;
    QQmlApplicationEngine *engine = nullptr;
    QQuickWindow *window = nullptr;
    // Set by the dialogOpened handler. As a QPointer it turns null when the request is destroyed,
    // so a finished dialog leaves no dangling pointer.
    QPointer<FilePickRequest> lastSave;

    QQuickItem *findVisible(const QString &objectName) const
    {
        return test::findVisible(window, objectName);
    }
    AiDeliveryController *ai() const
    {
        return ServiceRegistry::instance().find<AiDeliveryController>();
    }
    void waitForPages() { test::waitForPages(window); }
    // The long wait allows for answers from a separate process. On a timeout it returns before the
    // click, but from this helper alone, so the calling test continues with the failure recorded.
    void clickWhenShown(const QString &objectName)
    {
        QQuickItem *item = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((item = findVisible(objectName)), 15000);
        click(item);
    }

    // The project's workspace, then its "AI Delivery" entry, until the first check has ended.
    // It starts from an empty stack, as a user who went back to the project list would.
    void openAiDelivery(const QString &projectKey)
    {
        Navigator::instance()->offAllNamed(QStringLiteral("/splash"));
        waitForPages();
        // The old controllers have to be gone first. Otherwise the lookup further down could
        // return the previous test's controller, whose state is no longer loading, and the wait
        // would end before the new check has run.
        QTRY_VERIFY(!ServiceRegistry::instance().isRegistered<AiDeliveryController>());
        QTRY_VERIFY(!ServiceRegistry::instance().isRegistered<ManageProjectController>());
        // Fetches the project with the test's own token and hands it to the workspace, without
        // going through the project list.
        const ServiceProcess::Reply reply = service.request(
            "GET",
            service.baseUrl().resolved(
                QUrl(QStringLiteral("events/%1/").arg(seeded.value(projectKey).toString()))),
            {}, access.toUtf8());
        QCOMPARE(reply.status, 200);
        // Accepts both shapes of answer: the project under "data", or, when that is absent or
        // empty, the reply object itself.
        const QJsonObject project = reply.json.object().value(QStringLiteral("data")).toObject();
        ManageProjectController::openProject(
            Project::fromJson(project.isEmpty() ? reply.json.object() : project));
        waitForPages();
        clickWhenShown(QStringLiteral("navAiDelivery"));
        QTRY_VERIFY(findVisible(QStringLiteral("aiDeliveryView")));
        // The controller is tested for null first, because it may not be registered yet when the
        // condition is first tried.
        QTRY_VERIFY_WITH_TIMEOUT(ai() && ai()->state() != AiDeliveryStates::loading, 15000);
        waitForPages();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(dir.isValid());
        QVERIFY2(service.start(), qPrintable(service.errorText()));
        seeded = service.dev("GET", QStringLiteral("state")).json.object();
        // Comes before the tokens are saved, because it registers a new Storage; tokens saved
        // earlier would not be in it.
        test::useService(service);

        QString refresh;
        std::tie(access, refresh) = service.signIn();
        QVERIFY(!access.isEmpty());
        // Waits for the save to finish, so the sign-in is in place before the window is built.
        waitForTask(TokenStorage().saveTokens(access, refresh));

        engine = new QQmlApplicationEngine;
        window = test::showAppWindow(*engine);
        QVERIFY(window);
        // Replaces the start screen by one without its start-up decision. openAiDelivery() relies
        // on this, as it goes back to /splash each time and must not be navigated away from there.
        test::openStartScreenOnly();
        waitForPages();

        // The save dialog: remember the request, the test answers it.
        connect(Navigator::instance(), &Navigator::dialogOpened, this,
                [this](quint64, const QUrl &, const QVariantMap &properties, int) {
                    // Other dialogs can open as well. Those whose "request" property is missing or
                    // of another type give a null cast and leave lastSave as it was.
                    if (auto *pick = qobject_cast<FilePickRequest *>(
                            properties.value(QStringLiteral("request")).value<QObject *>()))
                        lastSave = pick;
                });
    }

    // Runs after each test, also after a failed one, so an injected fault cannot reach the next
    // test.
    void cleanup() { service.dev("DELETE", QStringLiteral("faults")); }

    void cleanupTestCase()
    {
        delete engine;
        ServiceRegistry::instance().clear();
    }

    // Needs a project that has no service yet, and turns it on for good. The same project would
    // not show the activation panel a second time in this run.
    void activatingTurnsTheServiceOn()
    {
        openAiDelivery(QStringLiteral("project_without_ai_id"));
        QTRY_VERIFY(findVisible(QStringLiteral("aiActivateButton")));
        QCOMPARE(textOf(window, QStringLiteral("aiInactiveTitle")),
                 QStringLiteral("AI Service Not Activated"));
        QCOMPARE(textOf(findVisible(QStringLiteral("aiUsedBox")), QStringLiteral("figureValue")),
                 QStringLiteral("1"));
        QCOMPARE(
            textOf(findVisible(QStringLiteral("aiRemainingBox")), QStringLiteral("figureValue")),
            QStringLiteral("9"));
        saveShot(window, QStringLiteral("ai-1-inactive"));

        clickWhenShown(QStringLiteral("aiActivateButton"));
        QTRY_VERIFY_WITH_TIMEOUT(findVisible(QStringLiteral("aiDeliverySideNavigation")), 15000);
        QCOMPARE(ai()->state(), AiDeliveryStates::active);
        // The figures of the new service arrive: no "--" once the summary is in.
        QTRY_COMPARE_WITH_TIMEOUT(textOf(findVisible(QStringLiteral("aiFigureRegistrations")),
                                         QStringLiteral("figureValue")),
                                  QStringLiteral("0"), 15000);
        saveShot(window, QStringLiteral("ai-2-activated-summary"));
        // Above 1200 wide the side navigation shows its labels and the figures take three
        // columns.
        window->resize(1600, 900);
        QTRY_VERIFY(findVisible(QStringLiteral("aiNavHeading")));
        QTRY_COMPARE(findVisible(QStringLiteral("aiDeliverySideNavigation"))->width(), 240.0);
        QTRY_COMPARE(findVisible(QStringLiteral("aiFigureGrid"))->property("columns").toInt(), 3);
        saveShot(window, QStringLiteral("ai-2-activated-summary-1600"));
        // There is no init() in this class to restore the size, so the test does it for those that
        // follow.
        window->resize(1200, 720);
    }

    void theQrCodeShowsAndSavesAsAPng()
    {
        openAiDelivery(QStringLiteral("wedding_project_id"));
        clickWhenShown(QStringLiteral("aiNavQrCode"));
        QQuickItem *image = nullptr;
        QTRY_VERIFY((image = findVisible(QStringLiteral("aiQrImage"))));
        // The service's QR picture was fetched and decoded: the placeholder gives way to it.
        QTRY_VERIFY_WITH_TIMEOUT(!image->property("showsPlaceholder").toBool(), 15000);
        saveShot(window, QStringLiteral("ai-3-qr-code"));

        clickWhenShown(QStringLiteral("aiDownloadQrButton"));
        QTRY_VERIFY(lastSave);
        waitForPages();
        saveShot(window, QStringLiteral("ai-4-qr-save-dialog"));
        const QString target = dir.filePath(QStringLiteral("wedding-qr.png"));
        // Answers the dialog as if the user had picked this file, which lies in the temporary
        // directory and is removed with it.
        lastSave->accept({QUrl::fromLocalFile(target)});
        QTRY_VERIFY_WITH_TIMEOUT(Notifier::instance()->snackbarVisible(), 15000);
        QCOMPARE(Notifier::instance()->snackbarTitle(), QStringLiteral("Success"));
        // The snackbar does not show that the dialog is closed; a current route outside /file
        // does.
        QTRY_VERIFY(!Navigator::instance()->currentRoute().startsWith(QStringLiteral("/file")));
        waitForPages();
        saveShot(window, QStringLiteral("ai-5-qr-saved"));
        // Looks at the written file itself and not just at the success message. The format is
        // checked first, then the picture is decoded, so a right file name alone does not pass.
        QImageReader reader(target);
        QCOMPARE(reader.format(), QByteArray("png"));
        QVERIFY(!reader.read().isNull());
    }

    void registrationsArriveTwentyAtATime()
    {
        // The seeded service has 45 registrations; ten more arrive from guests.
        const QString serviceId = seeded.value(QStringLiteral("ai_service_id")).toString();
        // Added before the screen opens, so the first page already reports the new total of 45 +
        // 10 = 55.
        QCOMPARE(service
                     .dev("POST", QStringLiteral("ai/%1/registrations").arg(serviceId),
                          {{QStringLiteral("count"), 10}})
                     .status,
                 200);
        openAiDelivery(QStringLiteral("wedding_project_id"));
        clickWhenShown(QStringLiteral("aiNavRegistrations"));
        QTRY_COMPARE_WITH_TIMEOUT(ai()->registrations().size(), 20, 15000);
        QTRY_VERIFY(!visibleItems(window->contentItem(), QStringLiteral("tableCell")).isEmpty());
        saveShot(window, QStringLiteral("ai-6-registrations"));
        // After the first 20 rows, the second page brings 20 more and the third the last 15. The
        // click helper waits for the button, which may be hidden while a page loads.
        for (int expected : {40, 55}) {
            clickWhenShown(QStringLiteral("loadMoreButton"));
            QTRY_COMPARE_WITH_TIMEOUT(ai()->registrations().size(), expected, 15000);
        }
        QTRY_VERIFY(!ai()->isLoadingRegistrations());
        QVERIFY(!findVisible(QStringLiteral("loadMoreButton")));
    }

    void tryAgainRecoversAfterAnInjectedFailure()
    {
        // The dev interface answers 201 because a fault is created. From then on the availability
        // check gets a 500.
        QCOMPARE(service
                     .dev("POST", QStringLiteral("faults"),
                          {{QStringLiteral("path"), QStringLiteral("check-availability")},
                           {QStringLiteral("status"), 500}})
                     .status,
                 201);
        openAiDelivery(QStringLiteral("wedding_project_id"));
        QTRY_VERIFY(findVisible(QStringLiteral("aiTryAgainButton")));
        QCOMPARE(textOf(window, QStringLiteral("aiErrorTitle")),
                 QStringLiteral("Unable to Fetch AI Service"));
        saveShot(window, QStringLiteral("ai-7-error"));
        // The test does not remove the fault before this click, so it relies on the fault being
        // used up by the first check.
        clickWhenShown(QStringLiteral("aiTryAgainButton"));
        QTRY_VERIFY_WITH_TIMEOUT(findVisible(QStringLiteral("aiDeliverySideNavigation")), 15000);
        QVERIFY(!findVisible(QStringLiteral("aiServiceError")));
    }
};

QTEST_MAIN(AiDeliveryWalkUiTest)
#include "AiDeliveryWalkUiTest.moc"
