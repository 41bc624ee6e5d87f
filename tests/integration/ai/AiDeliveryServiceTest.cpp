// AI delivery against the stand-in service, reached the way a user reaches it: the project
// workspace's "AI Delivery" entry opens the route, whose controller checks the project's
// service. Activation, the registration pages, recovering from an injected failure and saving
// the QR code image.

#include "app/ai/AiDeliveryController.h"
#include "app/ai/QrCodeUtils.h"
#include "app/kit/Utils.h"
#include "app/projects/ManageProjectController.h"
#include "integration/projects/ProjectServiceFixture.h"
#include "support/ApiRequestLog.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace pivra;
using namespace pivra::test;

// The fixture is started once and shared; init and cleanup bring the service's data, the request
// log and the screens back to a known state between tests. The tests enter through openAiDelivery
// and then wait on what the controller shows, because the answers arrive through the event loop.
class AiDeliveryServiceTest : public QObject
{
    Q_OBJECT

    ProjectServiceFixture fixture;
    // Filled while requests are sent and emptied before each test, so registrationOffsets sees the
    // current test's requests alone.
    ApiRequestLog requests;
    QTemporaryDir dir;
    // The latest save dialog's request, owned elsewhere. The pointer turns null when the request
    // is deleted, which the cancelling test waits for.
    QPointer<FilePickRequest> lastSave;

    // Looked up anew on each call, because the controller is deleted when its screen is left.
    AiDeliveryController *ai() { return ServiceRegistry::instance().find<AiDeliveryController>(); }

    // Opens the workspace of a seeded project, then its AI delivery screen, and waits for the
    // first check to end.
    AiDeliveryController *openAiDelivery(const char *projectKey)
    {
        // The key names an entry of the seeded data; the id found under it goes into the address.
        const QJsonObject record = fixture.record(
            fixture.call("GET", QStringLiteral("events/%1/").arg(fixture.seeded(projectKey))));
        ManageProjectController::openProject(Project::fromJson(record));
        ManageProjectController *workspace =
            ServiceRegistry::instance().find<ManageProjectController>();
        // The helper answers null when a step does not come about, since the bare return of a
        // failing QVERIFY does not fit a function with a result. Callers check the pointer.
        if (!QTest::qWaitFor([workspace] { return !workspace->isLoading(); }))
            return nullptr;
        workspace->onNavItemSelected(ManageProjectController::aiDeliveryNavIndex);
        if (Navigator::instance()->currentRoute() != QStringLiteral("/ai-delivery"))
            return nullptr;
        AiDeliveryController *controller = ai();
        // The error state ends this wait as well, so that the test of a failed check can come in
        // this way.
        if (!QTest::qWaitFor(
                [controller] { return controller->state() != AiDeliveryStates::loading; }))
            return nullptr;
        return controller;
    }

    // Reads the paging back from the logged addresses, in the order sent. From
    // "Url:ai/services/7/registrations/?offset=20" the first 4 characters are dropped and 20 is
    // taken; an address without an offset counts as 0.
    QList<int> registrationOffsets() const
    {
        QList<int> out;
        for (const QString &line : requests.linesStartingWith(QStringLiteral("Url:ai/services/")))
            if (line.contains(QStringLiteral("/registrations/")))
                out << QUrlQuery(QUrl(line.mid(4)).query())
                           .queryItemValue(QStringLiteral("offset"))
                           .toInt();
        return out;
    }

private Q_SLOTS:
    // Logging starts ahead of the service and the client, so that no request of theirs is missed.
    // The settings are read, changed in one place and stored again, which leaves the other values
    // as they were.
    void initTestCase()
    {
        requests.start();
        QVERIFY(dir.isValid());
        QVERIFY(fixture.start());
        fixture.registerClient();
        AppSettings settings = AppSettings::current();
        settings.aiRegistrationUrl = fixture.service.aiRegistrationUrl();
        AppSettings::setCurrent(settings);
        // The program's own routes, the AI delivery screen's included (the screens are not
        // drawn here).
        QList<RouteDefinition> routes = AppPages::routes();
        // An extra route at the bottom of the stack, so that the tests begin and end on a page
        // that belongs to no screen under test.
        routes.append({.name = QStringLiteral("/base")});
        Navigator::instance()->setRoutes(routes);
        Navigator::instance()->offAllNamed(QStringLiteral("/base"));
        // No dialog is drawn, so the tests play the user: the request is taken from the dialog's
        // properties and then accepted or rejected by hand.
        connect(Navigator::instance(), &Navigator::dialogOpened, this,
                [this](quint64, const QUrl &component, const QVariantMap &properties, int) {
                    auto *request = properties.value("request").value<FilePickRequest *>();
                    if (request && component.fileName() == QStringLiteral("FileSaveDialog.qml"))
                        lastSave = request;
                });
    }

    // The reset undoes what an earlier test changed. Without it the 15 guests added by the
    // registrations test would turn the 45 that the recovery test expects into 60.
    void init()
    {
        fixture.service.dev("POST", QStringLiteral("reset"));
        requests.clear();
        lastSave.clear();
    }

    // Runs after a failed test too, so a fault left behind cannot reach the next one. An open
    // notice has to go, because later tests wait for one to become visible and would take the old
    // one for theirs.
    void cleanup()
    {
        fixture.clearFaults();
        while (Navigator::instance()->back()) {
        }
        Notifier::instance()->closeSnackbar();
    }

    // The screens are left while the services are still registered; the registry is emptied
    // afterwards.
    void cleanupTestCase()
    {
        Navigator::instance()->offAllNamed(QStringLiteral("/base"));
        ServiceRegistry::instance().clear();
    }

    void aNewProjectIsActivatedFromTheInactivePanel()
    {
        AiDeliveryController *controller = openAiDelivery("project_without_ai_id");
        QVERIFY(controller);
        QCOMPARE(controller->state(), AiDeliveryStates::inactive);
        // The demo plan allows 10 services; the demo business uses one.
        QCOMPARE(controller->usedText(), QStringLiteral("1"));
        QCOMPARE(controller->remainingText(), QStringLiteral("9"));
        QCOMPARE(controller->qrImageUrl(), QString());

        // Leaving the screen deletes the controller, and the raw pointer could not tell.
        QPointer<AiDeliveryController> guard(controller);
        controller->activateAiService();
        QTRY_COMPARE_WITH_TIMEOUT(controller->state(), AiDeliveryStates::active, 10000);
        const QString serviceId = controller->aiServiceInfo()->service->id.value();
        // The base address has to end in a slash: with id 7 the result is the base followed by
        // "register/7/".
        QCOMPARE(controller->getAiRegistrationUrl(),
                 fixture.service.aiRegistrationUrl().toString() + QStringLiteral("register/") +
                     serviceId + u'/');
        QVERIFY(controller->qrImageUrl().startsWith(fixture.service.rootUrl().toString()));
        // The figures may arrive after the state has turned active, hence the wait. The image
        // count is then compared at once, as it comes from the same set.
        QTRY_COMPARE(controller->figures().value("registrations").toString(), QStringLiteral("0"));
        QCOMPARE(controller->figures().value("totalImages").toString(), QStringLiteral("0"));

        // Leaving the screen deletes its controller; the workspace stays.
        QVERIFY(Navigator::instance()->back());
        QTRY_VERIFY(!guard);
        QCOMPARE(Navigator::instance()->currentRoute(), QStringLiteral("/project"));
        QVERIFY(!ServiceRegistry::instance().isRegistered<AiDeliveryController>());
    }

    // The 45 seeded guests and the 15 added here make 60, three full pages of 20. The last page
    // being full, its length cannot show that the list has ended, yet nothing more may be offered.
    void registrationsLoadTwentyAtATime()
    {
        const QString serviceId = fixture.seeded("ai_service_id");
        QCOMPARE(
            fixture.service
                .dev("POST", QStringLiteral("ai/%1/registrations").arg(serviceId), {{"count", 15}})
                .status,
            200);
        AiDeliveryController *controller = openAiDelivery("wedding_project_id");
        QVERIFY(controller);
        QCOMPARE(controller->state(), AiDeliveryStates::active);
        for (int visit = 0; visit < 3; ++visit) {
            // Selecting the entry starts the next page. If the second call below were not ignored,
            // an offset would turn up twice in the log.
            controller->onNavItemSelected(AiDeliveryController::registrationsNavIndex);
            // "Load More" pressed while the page is on its way: nothing more is asked.
            controller->fetchAiRegistrations();
            QTRY_VERIFY(!controller->isLoadingRegistrations());
        }
        QCOMPARE(registrationOffsets(), QList<int>({0, 20, 40}));
        QCOMPARE(controller->registrations().size(), 60);
        QVERIFY(!controller->canLoadMoreRegistrations());
        // Newest first: the last guest added heads the table.
        QCOMPARE(AiRegistrationListModel::userText(controller->registrations().first()),
                 QStringLiteral("Guest 60"));
        QCOMPARE(AiRegistrationListModel::mobileText(controller->registrations().first()),
                 QStringLiteral("+91 9700000060"));
    }

    void tryAgainRecoversAfterAFailedCheck_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::newRow("refused") << QJsonObject{{"path", "check-availability"}, {"status", 500}};
        // Two drops are needed because Qt may repeat a request by itself on a dropped connection,
        // and the repeat would succeed.
        QTest::newRow("connection dropped")
            << QJsonObject{{"path", "check-availability"}, {"drop", true}, {"count", 2}};
    }
    void tryAgainRecoversAfterAFailedCheck()
    {
        QFETCH(QJsonObject, fault);
        // Set before the screen opens, since opening it starts the check.
        QVERIFY(fixture.fault(fault));
        AiDeliveryController *controller = openAiDelivery("wedding_project_id");
        QVERIFY(controller);
        QCOMPARE(controller->state(), AiDeliveryStates::error);
        fixture.clearFaults();
        controller->refreshAiService();
        QTRY_COMPARE_WITH_TIMEOUT(controller->state(), AiDeliveryStates::active, 10000);
        QTRY_COMPARE(controller->figures().value("registrations").toString(), QStringLiteral("45"));
    }

    void theQrCodeIsSavedAsAPng()
    {
        AiDeliveryController *controller = openAiDelivery("wedding_project_id");
        QVERIFY(controller);
        QCOMPARE(controller->state(), AiDeliveryStates::active);
        const QString title = controller->projectTitle();

        controller->downloadQrCode();
        QTRY_VERIFY(lastSave);
        QCOMPARE(lastSave->title(), QStringLiteral("Save QR Code As"));
        QCOMPARE(lastSave->defaultSuffix(), QStringLiteral("png"));
        // The title may hold characters with a meaning in a pattern, so its file name form is
        // escaped before it is built in.
        const QRegularExpression proposed(
            QStringLiteral("^Selfie_QR_") +
            QRegularExpression::escape(QrCodeUtils::createSafeFileName(title)) +
            QStringLiteral("_\\d{13}\\.png$"));
        QVERIFY2(proposed.match(lastSave->proposedFile().fileName()).hasMatch(),
                 qPrintable(lastSave->proposedFile().fileName()));

        // A name typed without its suffix gets it.
        const QString chosen = dir.filePath(QStringLiteral("event-qr"));
        lastSave->accept({QUrl::fromLocalFile(chosen)});
        QTRY_VERIFY(Notifier::instance()->snackbarVisible());
        QCOMPARE(Notifier::instance()->snackbarTitle(), QStringLiteral("Success"));
        QCOMPARE(Notifier::instance()->snackbarMessage(),
                 QStringLiteral("QR code downloaded to: ") + chosen + QStringLiteral(".png"));
        QImageReader reader(chosen + QStringLiteral(".png"));
        QCOMPARE(reader.format(), QByteArray("png"));
        // Decoding the picture shows that the whole file was written; the name and format alone
        // would not.
        const QImage image = reader.read();
        QVERIFY(!image.isNull());
        // The smallest QR code is 21 modules wide, so a narrower image could not hold one.
        QVERIFY(image.width() >= 21);
    }

    void aCancelledOrFailedSaveWritesNothing()
    {
        AiDeliveryController *controller = openAiDelivery("wedding_project_id");
        QVERIFY(controller);
        const QString target = dir.filePath(QStringLiteral("refused.png"));

        // Cancelled: no request, no file, no notice.
        controller->downloadQrCode();
        QTRY_VERIFY(lastSave);
        // Comparing the serial before and after tells whether a notice was raised in between.
        const int serial = Notifier::instance()->snackbarSerial();
        requests.clear();
        lastSave->reject();
        QTRY_VERIFY(!lastSave);
        QCOMPARE(Notifier::instance()->snackbarSerial(), serial);
        QVERIFY(!Navigator::instance()->currentRoute().startsWith(QStringLiteral("/file")));

        // The image address answers 404: the status is told and nothing is written.
        QVERIFY(fixture.fault({{"path", "/media/.*qr"}, {"status", 404}}));
        controller->downloadQrCode();
        QTRY_VERIFY(lastSave);
        lastSave->accept({QUrl::fromLocalFile(target)});
        QTRY_VERIFY(Notifier::instance()->snackbarVisible());
        QCOMPARE(Notifier::instance()->snackbarTitle(), QStringLiteral("Error"));
        QCOMPARE(Notifier::instance()->snackbarMessage(),
                 QStringLiteral("Network error: Status code 404"));
        // Even an empty file would fail here, so the target must not be created before the answer
        // is known to be good.
        QVERIFY(!QFileInfo::exists(target));
    }
};

QTEST_MAIN(AiDeliveryServiceTest)
#include "AiDeliveryServiceTest.moc"
