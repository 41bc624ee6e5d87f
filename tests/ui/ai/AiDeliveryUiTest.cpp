// The AI delivery screen in the real root window, opened from the project workspace: the panel
// each state shows, "Try Again", the figure grid's columns and its "--", and the registration
// table with "Load More". The service is a small loopback server that answers as each test says.

#include "app/ai/AiDeliveryController.h"
#include "app/kit/Notifier.h"
#include "app/navigation/Navigator.h"
#include "app/projects/ManageProjectController.h"
#include "core/AppSettings.h"
#include "core/Registry.h"
#include "support/LoopbackHttpServer.h"
#include "support/QuickItems.h"
#include "support/app/AppUnderTest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrlQuery>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML module needs its plugin named in the program, or the linker may drop it
// and the engine cannot find the module.
Q_IMPORT_QML_PLUGIN(PivraPlugin)

using namespace pivra;
using namespace pivra::test;

namespace {

// The wrapper that the availability and summary answers share, with the payload under "data".
// Registrations are sent without it, as a plain page object.
QByteArray envelope(const QJsonValue &data)
{
    return QJsonDocument(QJsonObject{{"result", true}, {"message", "Done."}, {"data", data}})
        .toJson();
}

// The payload of the availability check. Without a service, "service" is null while the figures
// stay, and those are what the inactive panel shows: 3 in the used box and 7 in the remaining box,
// so the limit is expected there unchanged. The id svc-1 is part of the summary and registration
// paths that the server handler matches.
QJsonObject availability(bool exists)
{
    return {{"available", true},
            {"service_exists", exists},
            {"limit", 7},
            {"used", 3},
            {"service",
             exists ? QJsonValue(QJsonObject{{"id", "svc-1"}, {"qr_image_url", QJsonValue()}})
                    : QJsonValue()}};
}

} // namespace

// The server handler reads the answer fields below at the moment a request arrives, so a test
// steers the app by setting a field before the action that sends the request. One window and one
// server serve the whole run; init() puts the statuses and the size back between tests, while the
// request log keeps growing.
class AiDeliveryUiTest : public QObject
{
    Q_OBJECT

    LoopbackHttpServer server;
    // Created in initTestCase and deleted in cleanupTestCase. The window belongs to it, so the
    // window pointer must not be used after that.
    QQmlApplicationEngine *engine = nullptr;
    QQuickWindow *window = nullptr;
    // What the server answers now.
    int checkStatus = 200;
    bool serviceExists = true;
    int summaryStatus = 200;
    // Gives three pages of 20, 20 and 5 rows. init() does not reset it, so a test that changes it
    // has to restore it.
    int registrationTotal = 45;

    // The member hides the free function of the same name, which is why the call inside needs its
    // test:: prefix.
    QQuickItem *findVisible(const QString &objectName) const
    {
        return test::findVisible(window, objectName);
    }
    // Looked up on each call and not kept, because opening the screen again may bring a new
    // controller.
    AiDeliveryController *ai() const
    {
        return ServiceRegistry::instance().find<AiDeliveryController>();
    }
    // Counts over the whole log, including requests of earlier tests, so callers compare with a
    // count taken beforehand.
    int registrationRequests() const
    {
        int n = 0;
        for (const RawRequest &r : server.requests())
            n += r.path.contains("/registrations/") ? 1 : 0;
        return n;
    }

    // The workspace of the project, then its AI delivery screen.
    void openAiDelivery()
    {
        // The id has to be p1, since the handler answers the gallery list for that project alone.
        // The title comes back in the app bar, where the inactive panel test looks for it.
        Project project;
        project.id = QStringLiteral("p1");
        project.title = QStringLiteral("Riya & Kabir");
        Navigator::instance()->offAllNamed(QStringLiteral("/project"),
                                           QVariant::fromValue(project));
        QTRY_VERIFY(findVisible(QStringLiteral("manageProjectView")));
        // Selects the entry through the controller, so this helper does not depend on where the
        // workspace draws its navigation.
        ServiceRegistry::instance().find<ManageProjectController>()->onNavItemSelected(
            ManageProjectController::aiDeliveryNavIndex);
        QTRY_VERIFY(findVisible(QStringLiteral("aiDeliveryView")));
        // Past this point the availability check has ended, with success or failure, and one of
        // the panels can be expected. A QTRY_VERIFY that fails in here returns from this helper
        // alone: the failure is recorded, but the calling test goes on.
        QTRY_VERIFY(ai()->state() != AiDeliveryStates::loading);
        // The page slides in over the workspace: look and click once it is in place.
        test::waitForPages(window);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Fixes number and date formats, so the expected texts do not depend on the machine's
        // locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(server.listen());
        // Routes by path prefix, first match wins. The path still carries the query string, which
        // is why prefixes are compared and not whole paths.
        server.setHandler([this](const RawRequest &request) -> std::optional<RawResponse> {
            const QByteArray path = request.path;
            if (path.startsWith("/probe"))
                return RawResponse{.body = R"({"status": "ok"})"};
            // The workspace under the AI screen asks for these lists; an empty page is enough for
            // it to open.
            if (path.startsWith("/api/v5/events/p1/galleries/") ||
                path.startsWith("/api/v5/events/statuses/"))
                return RawResponse{.body =
                                       R"({"count": 0, "limit": 30, "offset": 0, "results": []})"};
            if (path.startsWith("/api/v5/ai/services/check-availability")) {
                if (checkStatus != 200)
                    return RawResponse{.status = checkStatus,
                                       .body = R"({"result": false, "message": "Broken."})"};
                return RawResponse{.body = envelope(availability(serviceExists))};
            }
            if (path.startsWith("/api/v5/ai/services/svc-1/summary/")) {
                if (summaryStatus != 200)
                    return RawResponse{.status = summaryStatus,
                                       .body = R"({"result": false, "message": "Broken."})"};
                return RawResponse{.body = envelope(QJsonObject{{"registration_count", 45},
                                                                {"face_count", 130},
                                                                {"total_images", 24},
                                                                {"qr_scan_count", 61}})};
            }
            if (path.startsWith("/api/v5/ai/services/svc-1/registrations/")) {
                // A request without an offset reads as 0, the first page, because toInt() on an
                // empty string gives 0.
                const int offset = QUrlQuery(QUrl(QString::fromLatin1(path)).query())
                                       .queryItemValue("offset")
                                       .toInt();
                QJsonArray results;
                // The page size is fixed at 20, whatever the request asks for. With a total of 45,
                // offset 20 gives guests 20 to 39, offset 40 gives 40 to 44, and an offset of 45
                // or more gives an empty list.
                for (int i = offset; i < qMin(offset + 20, registrationTotal); ++i)
                    results.append(QJsonObject{{"name", QStringLiteral("Guest %1").arg(i)},
                                               {"country_code", "91"},
                                               {"mobile_number", "97000"},
                                               {"registered_at", "not a date"},
                                               {"match_count", QJsonValue()}});
                // "count" is the full total and not the number of rows in this page, so a client
                // can tell that 20 loaded rows out of 45 leave more to fetch.
                return RawResponse{.body = QJsonDocument(QJsonObject{{"count", registrationTotal},
                                                                     {"limit", 20},
                                                                     {"offset", offset},
                                                                     {"results", results}})
                                               .toJson()};
            }
            // An unexpected path gets a definite failure, so the app is not left waiting for an
            // answer.
            return RawResponse{.status = 404,
                               .body = R"({"result": false, "message": "not here"})"};
        });
        AppSettings settings = AppSettings::defaults();
        // The path must agree with the /api/v5/ prefixes in the handler. The server has to be
        // listening by now, since its address is part of the URL.
        settings.apiBaseUrl = server.url(QStringLiteral("/api/v5/"));
        settings.aiRegistrationUrl = QUrl(QStringLiteral("https://ai.example.test/"));
        // The reachability probe answers here, so no connectivity page covers the screen.
        settings.probeUrl = server.url(QStringLiteral("/probe"));
        AppSettings::setCurrent(settings);

        engine = new QQmlApplicationEngine;
        window = test::showAppWindow(*engine);
        QVERIFY(window);
    }

    void cleanupTestCase()
    {
        // The engine goes first, so the window and its QML objects are gone before the controllers
        // they may still refer to are cleared. Deleting a null engine is harmless if the setup
        // stopped early.
        delete engine;
        ServiceRegistry::instance().clear();
    }

    // Qt Test runs this before each test function, so a test that fails halfway cannot leave its
    // statuses or its window width to the next one.
    void init()
    {
        checkStatus = 200;
        serviceExists = true;
        summaryStatus = 200;
        window->resize(1200, 720);
    }

    void theErrorPanelTriesAgain()
    {
        // Has to be set before the screen opens, because the first availability check is sent on
        // opening.
        checkStatus = 500;
        openAiDelivery();
        QQuickItem *tryAgain = nullptr;
        // The assignment sits inside the retried condition, so the pointer is the one found by the
        // last, successful try. The extra parentheses mark it as intended.
        QTRY_VERIFY((tryAgain = findVisible(QStringLiteral("aiTryAgainButton"))));
        QCOMPARE(textOf(window, QStringLiteral("aiErrorTitle")),
                 QStringLiteral("Unable to Fetch AI Service"));
        // Set before the click, so that the repeated check already gets the good answer.
        checkStatus = 200;
        click(tryAgain);
        QTRY_VERIFY(findVisible(QStringLiteral("aiDeliverySideNavigation")));
        QVERIFY(!findVisible(QStringLiteral("aiServiceError")));
    }

    void theInactivePanelShowsTheAccountsFigures()
    {
        serviceExists = false;
        openAiDelivery();
        QTRY_VERIFY(findVisible(QStringLiteral("aiActivateButton")));
        QCOMPARE(textOf(window, QStringLiteral("aiInactiveTitle")),
                 QStringLiteral("AI Service Not Activated"));
        // The name figureValue occurs in both boxes, so the search starts from the box and not
        // from the window.
        QCOMPARE(textOf(findVisible(QStringLiteral("aiUsedBox")), QStringLiteral("figureValue")),
                 QStringLiteral("3"));
        QCOMPARE(
            textOf(findVisible(QStringLiteral("aiRemainingBox")), QStringLiteral("figureValue")),
            QStringLiteral("7"));
        QCOMPARE(textOf(findVisible(QStringLiteral("aiDeliveryAppBar")),
                        QStringLiteral("projectAppBarTitle")),
                 QStringLiteral("Riya & Kabir"));
    }

    // Pins the boundary: a width of 1200, set by init(), still gives two columns and 1201 gives
    // three.
    void theFigureGridHasThreeColumnsAboveTwelveHundred()
    {
        // The availability check still succeeds, so the active screen appears with its summary
        // missing.
        summaryStatus = 500;
        openAiDelivery();
        QQuickItem *grid = nullptr;
        QTRY_VERIFY((grid = findVisible(QStringLiteral("aiFigureGrid"))));
        // No figures loaded: every card shows "--".
        for (const char *card :
             {"aiFigureRegistrations", "aiFigureTotalImages", "aiFigureFaces", "aiFigureQrScans"})
            QCOMPARE(textOf(findVisible(QString::fromLatin1(card)), QStringLiteral("figureValue")),
                     QStringLiteral("--"));
        QCOMPARE(grid->property("columns").toInt(), 2);
        window->resize(1201, 720);
        QTRY_COMPARE(grid->property("columns").toInt(), 3);
        // The first three cards share a row, the fourth starts the next.
        QQuickItem *third = findVisible(QStringLiteral("aiFigureFaces"));
        QQuickItem *fourth = findVisible(QStringLiteral("aiFigureQrScans"));
        // Retried because the cards are moved by a later layout pass, after the column count has
        // already changed.
        QTRY_COMPARE(third->y(), findVisible(QStringLiteral("aiFigureRegistrations"))->y());
        QVERIFY(fourth->y() > third->y());

        // The refresh button loads them.
        summaryStatus = 200;
        click(findVisible(QStringLiteral("aiRefreshFiguresButton")));
        // 130 is the face_count of the summary answer.
        QTRY_COMPARE(
            textOf(findVisible(QStringLiteral("aiFigureFaces")), QStringLiteral("figureValue")),
            QStringLiteral("130"));
    }

    void loadMoreLoadsOnePageAtATime()
    {
        openAiDelivery();
        // Taken after the screen is open, so the differences below count just the requests that
        // follow.
        const int before = registrationRequests();
        click(findVisible(QStringLiteral("aiNavRegistrations")));
        QTRY_COMPARE(ai()->registrations().size(), 20);
        QCOMPARE(registrationRequests() - before, 1);
        // A time that is not a date is shown as received; an absent count as "--".
        QTRY_VERIFY(!visibleItems(window->contentItem(), QStringLiteral("tableCell")).isEmpty());
        // The cells come as one flat list, so the first four are the first row: time, name, phone
        // and match count. The phone cell joins country code 91 and number 97000 into "+91 97000".
        const QList<QQuickItem *> cells =
            visibleItems(window->contentItem(), QStringLiteral("tableCell"));
        QCOMPARE(cells.at(0)->property("text").toString(), QStringLiteral("not a date"));
        QCOMPARE(cells.at(1)->property("text").toString(), QStringLiteral("Guest 0"));
        QCOMPARE(cells.at(2)->property("text").toString(), QStringLiteral("+91 97000"));
        QCOMPARE(cells.at(3)->property("text").toString(), QStringLiteral("--"));

        // Two quick presses: the button gives way to the progress indicator, one page comes.
        QQuickItem *loadMore = nullptr;
        QTRY_VERIFY((loadMore = findVisible(QStringLiteral("loadMoreButton"))));
        click(loadMore);
        click(loadMore);
        QTRY_COMPARE(ai()->registrations().size(), 40);
        // The rows can be there before the loading flag is cleared, so the request count is read
        // once loading has ended.
        QTRY_VERIFY(!ai()->isLoadingRegistrations());
        // One request from opening the section and one from the two presses; a second press that
        // got through would make it 3.
        QCOMPARE(registrationRequests() - before, 2);
        // The last page: nothing more to load, so the button goes.
        QTRY_VERIFY((loadMore = findVisible(QStringLiteral("loadMoreButton"))));
        click(loadMore);
        // The third page starts at offset 40 and brings the remaining 5 rows.
        QTRY_COMPARE(ai()->registrations().size(), 45);
        QTRY_VERIFY(!findVisible(QStringLiteral("loadMoreButton")));
    }
};

// The test class is declared in a .cpp file, so the meta-object code for its Q_OBJECT has to be
// included at the end of the same file.
QTEST_MAIN(AiDeliveryUiTest)
#include "AiDeliveryUiTest.moc"
