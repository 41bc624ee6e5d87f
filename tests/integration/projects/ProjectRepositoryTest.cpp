// The repository against the stand-in service: the cached statuses and types, and a failed
// read that is not cached.

#include "ProjectServiceFixture.h"
#include "data/projects/ProjectRepository.h"
#include "support/ApiRequestLog.h"
#include "support/TaskWait.h"

using namespace pivra;
using namespace pivra::test;

// Each case drives the repository over HTTP against one running service and waits for the
// coroutine's result with waitForTask. The request log and the cache's validity check show whether
// an answer came from the service or from memory. All cases share the service, the client and the
// cache, so cleanup resets faults, cached answers and the log between them; projects made on the
// service stay there.
class ProjectRepositoryTest : public QObject
{
    Q_OBJECT

    ProjectServiceFixture fixture;
    ApiRequestLog requests;
    ProjectRepository *repository = nullptr;
    InMemoryCacheService *cache = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        requests.start();
        // The order matters: registerClient needs the address of the started service, and the
        // cache can be found only once registerClient has put it in the registry.
        QVERIFY(fixture.start());
        fixture.registerClient();
        cache = ServiceRegistry::instance().find<InMemoryCacheService>();
        repository = ProjectRepository::to();
    }
    void cleanup()
    {
        // Qt Test runs this after a failed case too, so a fault that no request used up cannot
        // reach the next case.
        fixture.clearFaults();
        cache->clearAll();
        requests.clear();
    }
    // Clears the registry while the fixture still exists, because the registered client points to
    // the fixture's tokens.
    void cleanupTestCase() { ServiceRegistry::instance().clear(); }

    void twoReadsOfTheTypesSendOneRequest()
    {
        const auto first = waitForTask(repository->getEventTypes());
        QVERIFY(first.success);
        QVERIFY(first.data->results.size() >= 5);
        const auto second = waitForTask(repository->getEventTypes());
        QCOMPARE(requests.countStartingWith("Url:events/types/"), 1);
        QCOMPARE(second.data->results.size(), first.data->results.size());
        QCOMPARE(second.data->results.first().eventTypeName, first.data->results.first().eventTypeName);
        // The cache holds the answer itself, under its key.
        QVERIFY(cache->isCacheValid(ProjectRepository::eventTypesKey));

        // A change on the service is not seen while the cached answer is valid.
        QVERIFY(fixture.fault({{"path", "events/types"}, {"status", 500}}));
        // A request sent now would meet the 500, so success with the count still at 1 shows that
        // the cache answered.
        QVERIFY(waitForTask(repository->getEventTypes()).success);
        QCOMPARE(requests.countStartingWith("Url:events/types/"), 1);
    }

    void aFailedReadIsNotCached()
    {
        QVERIFY(fixture.fault({{"path", "events/statuses"}, {"status", 503}}));
        const auto failed = waitForTask(repository->getEventStatuses());
        QVERIFY(!failed.success);
        QVERIFY(!cache->isCacheValid(ProjectRepository::eventStatusesKey));

        // The rule gave no count and this read must succeed, so one request has to use the fault
        // up. The final count of 2 is the 503 and this read; the third read adds none.
        const auto next = waitForTask(repository->getEventStatuses());
        QVERIFY(next.success);
        QCOMPARE(next.data->results.size(), 4);
        QCOMPARE(next.data->results.first().name, QStringLiteral("scheduled"));
        const auto cached = waitForTask(repository->getEventStatuses());
        QVERIFY(cached.success);
        QCOMPARE(requests.countStartingWith("Url:events/statuses/"), 2);
    }

    void aReadWithoutAnAnswerThrowsAndStoresNothing()
    {
        // Two drops are set for a single read, so a second attempt would get no answer either.
        QVERIFY(fixture.fault({{"path", "events/statuses"}, {"drop", true}, {"count", 2}}));
        bool threw = false;
        // An HTTP error status comes back as a result with success false, but a missing answer is
        // thrown, so it has to be caught here.
        try {
            waitForTask(repository->getEventStatuses());
        } catch (const TransportError &) {
            threw = true;
        }
        QVERIFY(threw);
        QVERIFY(!cache->isCacheValid(ProjectRepository::eventStatusesKey));
    }

    void theServiceAcceptsWhatTheCallsSend()
    {
        const QString projectId = fixture.createProject(QStringLiteral("Wire check")).value("id").toString();
        const auto status = waitForTask(repository->updateProjectStatus(projectId, QStringLiteral("4")));
        QVERIFY(status.success);
        // The status is sent as the text "4" and read back as the number 4.
        QCOMPARE(status.data->status, 4);
        QCOMPARE(status.data->statusName, QStringLiteral("cancelled"));

        const auto folder = waitForTask(repository->createGallery(
            {.event = projectId, .name = QStringLiteral("Picks"), .type = QStringLiteral("2")}));
        // Checked before the folder's id is dereferenced below.
        QVERIFY(folder.success);
        QCOMPARE(folder.data->type, 2.0);
        const auto page = waitForTask(repository->getGalleries(projectId, 0));
        QCOMPARE(page.data->results.size(), 1);
        QCOMPARE(page.data->limit, 30);
        const auto renamed = waitForTask(repository->updateGalleryName(*folder.data->id, QStringLiteral("Best")));
        QCOMPARE(renamed.data->name, QStringLiteral("Best"));
        QVERIFY(waitForTask(repository->deleteGallery(*folder.data->id)).success);
        // The list held one folder before the deletion, so an answer kept from that earlier read
        // would fail here.
        QVERIFY(waitForTask(repository->getGalleries(projectId, 0)).data->results.isEmpty());

        const auto gone = waitForTask(repository->deleteProject(projectId));
        QVERIFY(gone.success);
        const auto again = waitForTask(repository->deleteProject(projectId));
        QVERIFY(!again.success);
        // Deleting a project twice gives an ordinary failed result with a typed error, not an
        // exception.
        QCOMPARE(again.error->type(), ErrorType::notFound);
    }
};

QTEST_GUILESS_MAIN(ProjectRepositoryTest)
#include "ProjectRepositoryTest.moc"
