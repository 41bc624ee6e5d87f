// Leaving a screen cancels what its controller asked the service for, and nothing touches the
// controller afterwards. The stand-in holds each request back far longer than a test waits; the
// screen goes; the task that waited for the answer must then end at once, which it can only do
// when the request was aborted. Run under AddressSanitizer too: a coroutine that touched the
// deleted controller would show there.

#include "ProjectServiceFixture.h"
#include "app/gallery/ManageGalleryController.h"
#include "app/home/HomeController.h"
#include "app/projects/ManageProjectController.h"
#include "app/projects/ProjectController.h"
#include "app/projects/ProjectFormController.h"
#include "data/projects/ProjectRepository.h"
#include "support/ApiRequestLog.h"
#include "support/TaskWait.h"

#include <functional>

using namespace pivra;
using namespace pivra::test;
using namespace std::chrono_literals;

class LeavingScreensTest : public QObject
{
    Q_OBJECT

    ProjectServiceFixture fixture;
    ApiRequestLog requests;

    // Holds back every request of `method` whose path matches `path`.
    void holdBack(const QString &path, const QString &method = QStringLiteral("GET"))
    {
        QVERIFY(fixture.fault({{"path", path}, {"method", method}, {"delay_ms", 20000}, {"count", 5}}));
    }

    // The request `waiting` waits for is on its way; `leave` takes the screen away.
    static void leaveAndExpectCancelled(QPointer<QObject> controller, QCoro::Task<> waiting,
                                        const std::function<void()> &leave)
    {
        QVERIFY(controller);
        leave();
        QTRY_VERIFY(controller.isNull());
        // Far less than the stand-in holds the request back.
        QVERIFY_THROWS_NO_EXCEPTION(waitForTask(std::move(waiting), 8s));
        QVERIFY(!Notifier::instance()->overlayVisible());
    }

    ManageProjectController *openWorkspace(const QString &title)
    {
        ManageProjectController::openProject(Project::fromJson(fixture.createProject(title)));
        return ServiceRegistry::instance().find<ManageProjectController>();
    }

private Q_SLOTS:
    void initTestCase()
    {
        requests.start();
        QVERIFY(fixture.start());
        fixture.registerClient();
    }

    void cleanup()
    {
        fixture.clearFaults();
        Navigator::instance()->offAllNamed(QStringLiteral("/base"));
    }

    void cleanupTestCase() { ServiceRegistry::instance().clear(); }

    void theProjectListStopsPaging()
    {
        holdBack(QStringLiteral("/api/v5/events/?$"));
        auto *list = new ProjectController(ProjectRepository::to());
        QCoro::Task<> paging = list->loadPages();
        QCOMPARE(requests.countStartingWith(QStringLiteral("Url:events/?")), 1);
        // As the home route does when it leaves.
        leaveAndExpectCancelled(list, std::move(paging), [list] { list->deleteLater(); });
    }

    void theWorkspaceStopsLoadingFolders()
    {
        holdBack(QStringLiteral("/galleries/?$"));
        ManageProjectController *workspace = openWorkspace(QStringLiteral("Left while loading"));
        QCoro::Task<> folders = workspace->fetchAllGalleries(*workspace->project()->id);
        leaveAndExpectCancelled(workspace, std::move(folders), [] { Navigator::instance()->back(); });
    }

    void theWorkspaceDropsAChangeOnItsWay()
    {
        ManageProjectController *workspace = openWorkspace(QStringLiteral("Left while renaming"));
        QTRY_VERIFY(!workspace->isLoading());
        holdBack(QStringLiteral("/events/[^/]+/?$"), QStringLiteral("PATCH"));
        QCoro::Task<> rename = workspace->updateProjectTitle(QStringLiteral("Never seen"));
        QVERIFY(Notifier::instance()->overlayVisible());
        leaveAndExpectCancelled(workspace, std::move(rename), [] { Navigator::instance()->back(); });
        QCOMPARE(Navigator::instance()->routeNames(), QStringList{"/base"}); // no "Sorry" dialog
    }

    void theFormDropsTheSave()
    {
        holdBack(QStringLiteral("/api/v5/events/?$"), QStringLiteral("POST"));
        Navigator::instance()->toNamed(QStringLiteral("/project/create"));
        auto *form = ServiceRegistry::instance().find<ProjectFormController>();
        QCoro::Task<> save = form->save();
        leaveAndExpectCancelled(form, std::move(save), [] { Navigator::instance()->back(); });
        QCOMPARE(Navigator::instance()->routeNames(), QStringList{"/base"});
    }

    void theHomeStopsLoadingItsData()
    {
        holdBack(QStringLiteral("/dashboard/?$"));
        holdBack(QStringLiteral("/user/profile/?$"));
        auto *home = new HomeController;
        QCoro::Task<> refresh = home->refreshHome();
        leaveAndExpectCancelled(home, std::move(refresh), [home] { home->deleteLater(); });
    }

    void theGalleryStopsLoadingImages()
    {
        holdBack(QStringLiteral("/gallery-images/?$"));
        const auto record = ProjectServiceFixture::record(
            fixture.call("GET", "events/galleries/" + fixture.seeded("digital_gallery_id") + "/"));
        auto *gallery = new ManageGalleryController(QVariant::fromValue(Gallery::fromJson(record)),
                                                    {{QStringLiteral("type"), QStringLiteral("1")}},
                                                    ProjectRepository::to(), nullptr, nullptr, {});
        QCoro::Task<> images = gallery->fetchUploadedImagesByBatch();
        leaveAndExpectCancelled(gallery, std::move(images), [gallery] { gallery->deleteLater(); });
    }
};

QTEST_MAIN(LeavingScreensTest)
#include "LeavingScreensTest.moc"
