// What each project, status, type and folder call puts on the wire, seen by a loopback server.

#include "data/api/ApiClient.h"
#include "data/projects/ProjectRepository.h"
#include "support/LoopbackHttpServer.h"
#include "support/TaskWait.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace pivra;
using namespace pivra::test;

// Drives the repository through the real provider and API client against an HTTP server on the
// loopback interface, then checks the raw request that arrived. The three layers are built once in
// initTestCase() and shared by the tests, with the server's request log as the common state. A
// test runs one call to its end with waitForTask() and then reads the newest log entry, so a check
// has to follow its own call before the next one is made. The canned replies are minimal, because
// the checks are mainly about method, path, headers and body.
class ProjectProviderPathsTest : public QObject
{
    Q_OBJECT

    LoopbackHttpServer server;
    // The client, provider and repository are handed on as raw pointers. Members are destroyed in
    // reverse order of declaration, so the repository goes first and the client last, and no layer
    // outlives the one it points to.
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<ApiProjectProvider> provider;
    std::unique_ptr<ProjectRepository> repository;

    // Needs at least one request in the log, since last() on an empty list is not valid.
    RawRequest last() const { return server.requests().last(); }
    // A body that is not a JSON object comes back as an empty object, so a comparison with the
    // expected keys then fails instead of crashing.
    QJsonObject lastBody() const { return QJsonDocument::fromJson(last().body).object(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(server.listen());
        // The order of the branches matters. A path containing "galleries" is answered with the
        // empty page before the method is looked at, so deleting a folder gets that page and not
        // the deletion reply. The second prefix ends in "?", so it matches the project list but
        // not a POST to /api/v5/events/, which gets the single record.
        server.setHandler([](const RawRequest &request) -> std::optional<RawResponse> {
            if (request.path.contains("galleries") || request.path.startsWith("/api/v5/events/?"))
                return RawResponse{.body = R"({"count":0,"limit":30,"offset":0,"results":[]})"};
            if (request.method == "DELETE")
                return RawResponse{.body = R"({"result":true,"message":"Deleted","data":{"result":true,"message":"Deleted"}})"};
            return RawResponse{.body = R"({"id":"p1","title":"T"})"};
        });
        client = std::make_unique<ApiClient>(server.url("/api/v5/"));
        provider = std::make_unique<ApiProjectProvider>(client.get());
        repository = std::make_unique<ProjectRepository>(provider.get());
    }

    void listsAskForTheirPagesOffsetFirst()
    {
        // The arguments are limit, then offset. Two different numbers are used so that a swap
        // would show up as offset=9&limit=18.
        waitForTask(repository->getList(9, 18));
        QCOMPARE(last().method, QByteArray("GET"));
        QCOMPARE(last().path, QByteArray("/api/v5/events/?offset=18&limit=9"));
        // The second argument is the offset; the limit of 30 is supplied below this call.
        waitForTask(repository->getGalleries("p1", 60));
        QCOMPARE(last().path, QByteArray("/api/v5/events/p1/galleries/?offset=60&limit=30"));
        waitForTask(repository->getEventStatuses());
        QCOMPARE(last().path, QByteArray("/api/v5/events/statuses/?offset=0&limit=20"));
        waitForTask(repository->getEventTypes());
        QCOMPARE(last().path, QByteArray("/api/v5/events/types/?offset=0&limit=100"));
    }

    void projectChangesGoToTheProjectsPath()
    {
        const auto status = waitForTask(repository->updateProjectStatus("p1", "4"));
        QCOMPARE(last().method, QByteArray("PATCH"));
        QCOMPARE(last().path, QByteArray("/api/v5/events/p1/"));
        QCOMPARE(last().body, QByteArray(R"({"status":"4"})")); // the id travels as text
        // The title "T" comes from the canned reply, which shows that the answer to a PATCH is
        // decoded into a project record.
        QCOMPARE(status.data->title, QStringLiteral("T"));

        waitForTask(repository->updateProjectTitle("p1", "New"));
        // Whole objects are compared, so an extra key in the body fails the check as surely as a
        // missing one.
        QCOMPARE(lastBody(), QJsonObject({{"title", "New"}}));
        waitForTask(repository->updateProject("p1", {{"venue", "V"}}));
        QCOMPARE(last().method, QByteArray("PUT"));
        QCOMPARE(lastBody(), QJsonObject({{"venue", "V"}}));
        waitForTask(repository->createProject({{"venue", "V"}}));
        QCOMPARE(last().method, QByteArray("POST"));
        QCOMPARE(last().path, QByteArray("/api/v5/events/"));
        const auto deleted = waitForTask(repository->deleteProject("p1"));
        QVERIFY(deleted.success);
        QCOMPARE(last().method, QByteArray("DELETE"));
        QCOMPARE(last().path, QByteArray("/api/v5/events/p1/"));
        waitForTask(repository->removeProjectCoverImage("p1"));
        QCOMPARE(last().method, QByteArray("GET"));
        QCOMPARE(last().path, QByteArray("/api/v5/events/p1/remove-cover-image/"));

        // An id is one path segment, whatever it holds.
        waitForTask(repository->updateProjectTitle("a/../b?x=1", "t"));
        // The slashes become %2F, the question mark %3F and the equals sign %3D. Left as they are,
        // "/../" could lead to another resource and "?" would start a query.
        QCOMPARE(last().path, QByteArray("/api/v5/events/a%2F..%2Fb%3Fx%3D1/"));
    }

    void theCoverImageTravelsAsAFormFilePart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("banner shot.jpg");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The hex escape ends at the hyphen, which is no hex digit, so exactly three binary bytes
        // come before the readable text that is searched for in the body below.
        file.write("\xFF\xD8\xFF-not-really-a-jpeg");
        file.close();
        // The size of the log is kept so the test can show one request for the readable file and
        // none for the missing one.
        const qsizetype before = server.requests().size();
        waitForTask(repository->updateProjectCoverImage("p1", path));
        QCOMPARE(server.requests().size(), before + 1);
        QCOMPARE(last().method, QByteArray("PATCH"));
        QVERIFY(last().headers.value("content-type").startsWith("multipart/form-data"));
        QVERIFY(last().body.contains(R"(name="cover_image"; filename="banner shot.jpg")"));
        QVERIFY(last().body.contains("-not-really-a-jpeg"));

        // A file that cannot be read fails before anything is sent.
        bool threw = false;
        try {
            waitForTask(repository->updateProjectCoverImage("p1", dir.filePath("missing.jpg")));
        } catch (const TransportError &) {
            // The failure arrives as an exception through waitForTask(), not as an unsuccessful
            // response.
            threw = true;
        }
        QVERIFY(threw);
        QCOMPARE(server.requests().size(), before + 1);
    }

    void folderCallsSendTheirBodies()
    {
        // The event id is part of the body, not of the path, so creating a folder posts to a path
        // that names no project.
        waitForTask(repository->createGallery({.event = "p1", .name = "Haldi", .type = "3"}));
        QCOMPARE(last().path, QByteArray("/api/v5/events/galleries/"));
        QCOMPARE(lastBody(), QJsonObject({{"event", "p1"}, {"name", "Haldi"}, {"type", "3"}}));
        waitForTask(repository->updateGalleryName("g1", "Mehendi"));
        QCOMPARE(last().method, QByteArray("PATCH"));
        QCOMPARE(last().path, QByteArray("/api/v5/events/galleries/g1/"));
        QCOMPARE(lastBody(), QJsonObject({{"name", "Mehendi"}}));
        waitForTask(repository->deleteGallery("g1"));
        QCOMPARE(last().method, QByteArray("DELETE"));
        QCOMPARE(last().path, QByteArray("/api/v5/events/galleries/g1/"));
    }
};

// Runs the test with a QCoreApplication, so no display is needed. The .moc file included next
// holds the meta-object code for the Q_OBJECT class declared in this source file.
QTEST_GUILESS_MAIN(ProjectProviderPathsTest)
#include "ProjectProviderPathsTest.moc"
