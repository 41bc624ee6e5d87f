// The AI delivery controller against a small local server that answers as each test says: the
// state a check leads to, the activation and its failures, the figures, the registration pages
// and the registration link.

#include "app/ai/AiDeliveryController.h"
#include "app/home/HomeController.h"
#include "app/kit/AppDialogs.h"
#include "app/kit/Notifier.h"
#include "app/navigation/Navigator.h"
#include "app/projects/ManageProjectController.h"
#include "core/AppSettings.h"
#include "core/Registry.h"
#include "data/ai/AiRepository.h"
#include "data/api/ApiClient.h"
#include "data/projects/ProjectRepository.h"
#include "support/LoopbackHttpServer.h"
#include "support/TaskWait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTest>
#include <QUrlQuery>

using namespace pivra;
using namespace pivra::test;
using namespace std::chrono_literals;

namespace {

// An answer, or none at all (the client gives up after its one-second wait).
using Answer = std::optional<RawResponse>;

// Wraps the data in the service's usual envelope for a success. The status can differ from 200, as
// for a created service, which is answered with 201.
RawResponse ok(const QJsonValue &data, int status = 200)
{
    return {.status = status,
            .body = QJsonDocument(QJsonObject{{"result", true},
                                              {"message", "Done."},
                                              {"error_code", QJsonValue()},
                                              {"data", data}})
                        .toJson()};
}

// The same envelope for a failure: result is false, data is null, and the message is the text that
// a dialog can show.
RawResponse refused(int status, const QString &message, const QString &code)
{
    return {.status = status,
            .body = QJsonDocument(QJsonObject{{"result", false},
                                              {"message", message},
                                              {"error_code", code},
                                              {"data", QJsonValue()}})
                        .toJson()};
}

// The id is what matters here: the controller builds the summary and registration paths, and the
// guests' link, from it.
QJsonObject service(const QString &id)
{
    return {{"id", id},
            {"event", "p-1"},
            {"qr_image_url", "https://media.example.test/qr.png"},
            {"is_active", true}};
}

// The record is separate from the service_exists flag and null by default, so a test can send the
// two in disagreement.
QJsonObject info(bool available, bool exists, const QJsonValue &svc = QJsonValue())
{
    return {{"available", available},
            {"service_exists", exists},
            {"limit", 9},
            {"used", 1},
            {"service", svc}};
}

} // namespace

// Lets addColumn and QFETCH carry an answer as a column of test data. The macro belongs at global
// scope, hence the full type name.
Q_DECLARE_METATYPE(std::optional<pivra::test::RawResponse>)

class AiDeliveryControllerTest : public QObject
{
    Q_OBJECT

    LoopbackHttpServer server;
    // The handler reads the answer fields when a request arrives, so a test can change one between
    // two calls and the next request gets the new answer.
    Answer infoAnswer;
    Answer createAnswer;
    Answer summaryAnswer;
    // Registrations: the service holds this many; a page fails while refusePages is set.
    int registrationTotal = 0;
    bool refusePages = false;

    // The workspace is given a plain pointer to this repository. Members are destroyed in reverse
    // order, so the repository outlives it.
    std::unique_ptr<ProjectRepository> projects;
    std::unique_ptr<AiRepository> repository;
    std::unique_ptr<ManageProjectController> workspace;
    // Turns null by itself when the dialog request is destroyed, so it never dangles between
    // tests.
    QPointer<DialogRequest> lastDialog;

    // Matches by prefix because the recorded path includes the query. The server's list also holds
    // requests of earlier tests, so callers compare with a count taken before, or look at the last
    // entry.
    QList<RawRequest> requestsTo(const QByteArray &path) const
    {
        QList<RawRequest> found;
        for (const RawRequest &r : server.requests())
            if (r.path.startsWith("/api/v5/" + path))
                found << r;
        return found;
    }
    // The offsets in the order they were asked for, which shows both how many pages were loaded
    // and where each began.
    QList<int> registrationOffsets() const
    {
        QList<int> offsets;
        for (const RawRequest &r : requestsTo("ai/services/svc-1/registrations/"))
            offsets << QUrlQuery(QUrl(QString::fromLatin1(r.path)).query())
                           .queryItemValue("offset")
                           .toInt();
        return offsets;
    }

    // Plays the service's paging from the offset and limit in the request, so a wrong offset from
    // the controller shows up as wrong or repeated guests.
    Answer registrationPage(const QByteArray &path) const
    {
        if (refusePages)
            return refused(500, "Broken.", "server_error");
        const QUrlQuery query(QUrl(QString::fromLatin1(path)).query());
        const int offset = query.queryItemValue("offset").toInt();
        const int limit = query.queryItemValue("limit").toInt();
        QJsonArray results;
        // With 45 registrations, offset 40 and limit 20 give the five guests 40 to 44; an offset
        // at or past the total gives an empty page.
        for (int i = offset; i < qMin(offset + limit, registrationTotal); ++i)
            results.append(QJsonObject{{"id", QString::number(i)},
                                       {"name", QStringLiteral("Guest %1").arg(i)},
                                       {"country_code", "91"},
                                       {"mobile_number", "97000"},
                                       {"registered_at", "2025-03-01T10:00:00Z"},
                                       {"match_count", i}});
        // A page is sent bare, without the result and message envelope that the other answers
        // have.
        return RawResponse{.body = QJsonDocument(QJsonObject{{"count", registrationTotal},
                                                             {"limit", limit},
                                                             {"offset", offset},
                                                             {"results", results}})
                                       .toJson()};
    }

    // A controller over the project "p-1", after its first check.
    std::unique_ptr<AiDeliveryController> open()
    {
        auto controller = std::make_unique<AiDeliveryController>(workspace.get(), repository.get());
        // Waits for the check itself. The figures are asked for separately and may still be on
        // their way, so tests that need them wait again.
        waitForTask(controller->refreshAiServiceTask(), 10s);
        return controller;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(server.listen());
        server.setHandler([this](const RawRequest &request) -> Answer {
            // The prefix is cut off so that the routes below can be compared without it;
            // registrationPage still gets the full path, as it only reads the query.
            const QByteArray path = request.path.mid(int(qstrlen("/api/v5/")));
            if (path.startsWith("ai/services/check-availability"))
                return infoAnswer;
            if (path.startsWith("ai/services/svc-1/summary/"))
                return summaryAnswer;
            if (path.startsWith("ai/services/svc-1/registrations/"))
                return registrationPage(request.path);
            // An exact match, so that activation is not mixed up with the longer paths under the
            // same prefix.
            if (path == "ai/services/" && request.method == "POST")
                return createAnswer;
            // Any other request ends here, the home dashboard's and those for a service id other
            // than svc-1 included. They fail, but are still recorded and can be counted.
            return RawResponse{.status = 404,
                               .body = R"({"result": false, "message": "Not found."})"};
        });
        auto &registry = ServiceRegistry::instance();
        registry.put<UserNotifier>(std::make_unique<Notifier>(Notifier::Durations()), {}, true);
        // One-second timeouts keep the "no answer" cases short and well inside the waits of 5 and
        // 10 seconds. The registry owns the client; the providers below get a plain pointer to it.
        auto *client = registry.put<ApiClient>(
            std::make_unique<ApiClient>(server.url("/api/v5/"), HttpTimeouts{1s, 1s}), {}, true);
        // A single base route gives dialogs something to open over and cleanup something to stop
        // at.
        Navigator::instance()->setRoutes({{.name = QStringLiteral("/base")}});
        Navigator::instance()->offAllNamed(QStringLiteral("/base"));
        // Keeps the latest dialog request within reach, so a test can read its texts and answer it
        // without any window.
        connect(Navigator::instance(), &Navigator::dialogOpened, this,
                [this](quint64, const QUrl &, const QVariantMap &properties, int) {
                    if (auto *request = properties.value("request").value<DialogRequest *>())
                        lastDialog = request;
                });

        projects =
            std::make_unique<ProjectRepository>(std::make_unique<ApiProjectProvider>(client));
        repository = std::make_unique<AiRepository>(std::make_unique<ApiAiProvider>(client));
        // This id has to come back as event_id in the availability check and in the body of the
        // activation.
        Project project;
        project.id = QStringLiteral("p-1");
        project.title = QStringLiteral("Ada & Bo");
        workspace =
            std::make_unique<ManageProjectController>(QVariant::fromValue(project), projects.get());
    }

    void cleanupTestCase()
    {
        // The workspace goes first, while the repository, the client and the registry it may use
        // are still there.
        workspace.reset();
        Navigator::instance()->offAllNamed(QStringLiteral("/base"));
        ServiceRegistry::instance().clear();
    }

    void init()
    {
        // Each test starts from a working service with figures and 45 registrations, and then
        // changes only the answers it is about.
        infoAnswer = ok(info(true, true, service("svc-1")));
        createAnswer = ok(service("svc-1"), 201);
        summaryAnswer = ok(QJsonObject{{"registration_count", 45},
                                       {"face_count", 120},
                                       {"total_images", 24},
                                       {"qr_scan_count", 60},
                                       {"delivery_rate", 12.5}});
        registrationTotal = 45;
        refusePages = false;
        lastDialog.clear();
    }

    void cleanup()
    {
        // Goes back until nothing is left above the base route, so a dialog left open by a failed
        // test does not reach the next one.
        while (Navigator::instance()->back()) {
        }
    }

    void theCheckDecidesTheState_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("summaryRequests");
        QTest::newRow("no service, available") << Answer(ok(info(true, false))) << "inactive" << 0;
        QTest::newRow("no service, not available")
            << Answer(ok(info(false, false))) << "inactive" << 0;
        // The flag decides, not the record: with service_exists false, a record that is sent along
        // is ignored.
        QTest::newRow("no service although one is sent")
            << Answer(ok(info(true, false, service("svc-1")))) << "inactive" << 0;
        QTest::newRow("service") << Answer(ok(info(false, true, service("svc-1")))) << "active"
                                 << 1;
        // The state is active, but without a record there is no id to ask the summary for, so no
        // request goes out.
        QTest::newRow("service without its record")
            << Answer(ok(info(true, true))) << "active" << 0;
        QTest::newRow("refused") << Answer(refused(500, "Broken.", "server_error")) << "error" << 0;
        // A string where a boolean belongs makes the answer undecodable, and that counts as an
        // error and not as "no service".
        QTest::newRow("not decodable")
            << Answer(ok(QJsonObject{{"service_exists", "yes"}})) << "error" << 0;
        QTest::newRow("no answer") << Answer() << "error" << 0;
    }
    void theCheckDecidesTheState()
    {
        QFETCH(Answer, answer);
        QFETCH(int, summaryRequests);
        infoAnswer = answer;
        // Rows share one server, so only the requests added by this row are counted.
        const qsizetype summariesBefore = requestsTo("ai/services/svc-1/summary/").size();
        auto controller = open();
        QTEST(controller->stateName(), "state");
        QTRY_COMPARE(requestsTo("ai/services/svc-1/summary/").size() - summariesBefore,
                     summaryRequests);
        const auto checks = requestsTo("ai/services/check-availability");
        QCOMPARE(QUrlQuery(QUrl(QString::fromLatin1(checks.last().path)).query())
                     .queryItemValue("event_id"),
                 QStringLiteral("p-1"));
    }

    void tryingAgainAfterAnErrorRecovers()
    {
        infoAnswer = refused(500, "Broken.", "server_error");
        auto controller = open();
        QCOMPARE(controller->state(), AiDeliveryStates::error);
        infoAnswer = ok(info(true, true, service("svc-1")));
        controller->refreshAiService();
        // refreshAiService only starts the check and returns; the state is loading at once, before
        // any answer can have come.
        QCOMPARE(controller->state(), AiDeliveryStates::loading);
        QTRY_COMPARE(controller->state(), AiDeliveryStates::active);
        // The figures come with a second request after the state has turned active, so they need a
        // wait of their own.
        QTRY_COMPARE(controller->figures().value("registrations").toString(), QStringLiteral("45"));
    }

    void aFailedActivationShowsTheDialog_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused with a message")
            << Answer(refused(400, "Your plan has no AI photo sharing left.", "AI_LIMIT_REACHED"))
            << "Your plan has no AI photo sharing left.";
        // Without an answer there is no message from the service, so the dialog falls back to a
        // general text.
        QTest::newRow("no answer") << Answer() << "Something went wrong..";
    }
    void aFailedActivationShowsTheDialog()
    {
        QFETCH(Answer, answer);
        // The check must first find no service, as activation starts from the inactive state.
        infoAnswer = ok(info(true, false));
        auto controller = open();
        QCOMPARE(controller->state(), AiDeliveryStates::inactive);
        createAnswer = answer;
        controller->activateAiService();
        QCOMPARE(controller->state(), AiDeliveryStates::loading);
        // Five seconds leave room for the row without an answer, where the client gives up after
        // one.
        QTRY_VERIFY_WITH_TIMEOUT(lastDialog, 5000);
        QCOMPARE(lastDialog->title(), QStringLiteral("Error"));
        QTEST(lastDialog->message(), "message");
        // A failed activation ends in the error state and does not go back to inactive.
        QCOMPARE(controller->state(), AiDeliveryStates::error);
        lastDialog->choosePositive();
    }

    void aSuccessfulActivationGoesActiveAndReloadsHome()
    {
        // The activation reloads the home screen through the registry, so a controller has to be
        // registered there for the reload to be seen.
        auto *home =
            ServiceRegistry::instance().put<HomeController>(std::make_unique<HomeController>());
        // Its own first load must be over before the dashboard requests are counted, or that load
        // could pass for the reload.
        QTRY_VERIFY(!home->isLoading());
        const qsizetype dashboardsBefore = requestsTo("dashboard/").size();

        infoAnswer = ok(info(true, false));
        auto controller = open();
        QCOMPARE(controller->state(), AiDeliveryStates::inactive);
        QCOMPARE(controller->usedText(), QStringLiteral("1"));
        // The remaining number is the answer's limit as it stands: with limit 9 and used 1 it
        // shows 9, not 8.
        QCOMPARE(controller->remainingText(), QStringLiteral("9"));

        // The service now has one: the check that follows the activation finds it.
        infoAnswer = ok(info(true, true, service("svc-1")));
        waitForTask(controller->activateAiServiceTask(), 10s);
        QTRY_COMPARE(controller->state(), AiDeliveryStates::active);
        // Earlier tests have posted as well, so the bodies are collected and the last one is this
        // activation's.
        QList<QByteArray> created;
        for (const RawRequest &r : server.requests())
            if (r.method == "POST")
                created << r.body;
        // Compared byte for byte in compact form, {"event_id":"p-1"}, so an additional field would
        // fail the test.
        QCOMPARE(created.last(),
                 QJsonDocument(QJsonObject{{"event_id", "p-1"}}).toJson(QJsonDocument::Compact));
        QTRY_COMPARE(requestsTo("dashboard/").size(), dashboardsBefore + 1);
        QVERIFY(!lastDialog);
        // Taken out again, so activations in other tests have no home screen to reload.
        ServiceRegistry::instance().remove<HomeController>();
    }

    void theFiguresStayWhenAReloadFails()
    {
        summaryAnswer = refused(500, "Broken.", "server_error");
        auto controller = open();
        QTRY_COMPARE(requestsTo("ai/services/svc-1/summary/").isEmpty(), false);
        // Nothing loaded: every card shows "--".
        const QVariantMap none = controller->figures();
        // The four cards are registrations, faces, total images and QR scans; the delivery rate in
        // the answer is not one of them.
        QCOMPARE(none.size(), 4);
        for (const QVariant &figure : none)
            QCOMPARE(figure.toString(), QStringLiteral("--"));

        // A null figure shows "--" on its own card, while the other three show their numbers.
        summaryAnswer = ok(QJsonObject{{"registration_count", 45},
                                       {"face_count", 120},
                                       {"total_images", 24},
                                       {"qr_scan_count", QJsonValue()}});
        waitForTask(controller->refreshAiServiceSummaryTask(), 10s);
        const QVariantMap loaded{
            {"registrations", "45"}, {"faces", "120"}, {"totalImages", "24"}, {"qrScans", "--"}};
        QCOMPARE(controller->figures(), loaded);

        summaryAnswer.reset(); // no answer at all
        waitForTask(controller->refreshAiServiceSummaryTask(), 10s);
        // A reload that gets no answer must leave the loaded numbers in place and not put "--"
        // over them.
        QCOMPARE(controller->figures(), loaded);
    }

    void registrationsLoadOnePageAtATime()
    {
        auto controller = open();
        const qsizetype before = registrationOffsets().size();
        // Each visit of the section loads the next page.
        for (int visit = 0; visit < 3; ++visit) {
            controller->onNavItemSelected(AiDeliveryController::registrationsNavIndex);
            // Loading begins within the call itself, so the wait that follows cannot pass before
            // the page has been asked for.
            QVERIFY(controller->isLoadingRegistrations());
            QTRY_VERIFY(!controller->isLoadingRegistrations());
        }
        // Each offset is the number already loaded: 0, then 20, then 40. The last page brings 5,
        // which makes 45.
        QCOMPARE(registrationOffsets().mid(before), QList<int>({0, 20, 40}));
        QCOMPARE(controller->registrations().size(), 45);
        QCOMPARE(controller->registrationModel()->rowCount(), 45);
        QCOMPARE(controller->selectedNavIndex(), AiDeliveryController::registrationsNavIndex);
        // All 45 of the reported count are loaded, so no further page is offered.
        QVERIFY(!controller->canLoadMoreRegistrations());
        QVERIFY(requestsTo("ai/services/svc-1/registrations/").last().path.contains("limit=20"));
    }

    void aSecondPressWhileLoadingDoesNothing()
    {
        auto controller = open();
        const qsizetype before = registrationOffsets().size();
        controller->fetchAiRegistrations();
        // The first call is still loading, so this one returns without a request; otherwise a
        // second offset would be recorded and guests could be listed twice.
        controller->fetchAiRegistrations();
        QTRY_VERIFY(!controller->isLoadingRegistrations());
        QCOMPARE(registrationOffsets().mid(before), QList<int>({0}));
        QCOMPARE(controller->registrations().size(), 20);
        QVERIFY(controller->canLoadMoreRegistrations());

        // A failed page keeps what was loaded and ends the loading.
        refusePages = true;
        // The page at offset 20 is refused. The 20 guests from the first page stay, and loading
        // ends so that another try is possible.
        waitForTask(controller->fetchAiRegistrationsTask(), 10s);
        QVERIFY(!controller->isLoadingRegistrations());
        QCOMPARE(controller->registrations().size(), 20);
    }

    void nothingIsAskedWithoutAService()
    {
        infoAnswer = ok(info(true, true)); // no service record, so no id
        auto controller = open();
        // With no service id the check sets off no summary request, so the count is settled here
        // and any increase would come from the two calls below.
        const qsizetype requests = server.requests().size();
        waitForTask(controller->fetchAiRegistrationsTask(), 10s);
        waitForTask(controller->refreshAiServiceSummaryTask(), 10s);
        QCOMPARE(server.requests().size(), requests);
        QCOMPARE(controller->getAiRegistrationUrl(), QString());
        QVERIFY(!controller->canLoadMoreRegistrations());
    }

    void theRegistrationLinkIsBuiltFromTheServiceId_data()
    {
        QTest::addColumn<QString>("site");
        QTest::newRow("site with its slash") << "https://ai.example.test/";
        // The link must come out the same with and without the slash: exactly one between the site
        // and "register".
        QTest::newRow("site without it") << "https://ai.example.test";
    }
    void theRegistrationLinkIsBuiltFromTheServiceId()
    {
        QFETCH(QString, site);
        AppSettings settings = AppSettings::defaults();
        settings.aiRegistrationUrl = QUrl(site);
        // The settings are global and are not put back afterwards, so the second row sets its own
        // site again.
        AppSettings::setCurrent(settings);
        // An id other than svc-1 shows that the link takes it from the answer. The summary request
        // for it gets a 404, which the link does not depend on.
        infoAnswer = ok(info(true, true, service("abc")));
        auto controller = open();
        QCOMPARE(controller->getAiRegistrationUrl(),
                 QStringLiteral("https://ai.example.test/register/abc/"));
    }
};

QTEST_MAIN(AiDeliveryControllerTest)
#include "AiDeliveryControllerTest.moc"
