// The business calls as they go on the wire and come back, and the repository's cache: what is
// stored, when it is used, and which changes drop which entries. A loopback server answers with
// whatever each case sets.

#include "data/business/BusinessRepository.h"
#include "core/InMemoryCacheService.h"
#include "data/api/ApiClient.h"
#include "support/LoopbackHttpServer.h"
#include "support/TaskWait.h"

#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace pivra;
using namespace pivra::test;

namespace {

// Exercises the business repository over HTTP against a loopback server and follows each call to
// its effect on the cache. A test registers the answer for a path, calls the repository, then
// compares the recorded request, the returned response and the keys still cached. Time comes from
// a member that the cache reads through a function, so a test can age entries without waiting. The
// server, clock and cache are shared by all tests; answers and cached entries are cleared before
// each one, but the request log is not. This body serves both the normal business read and
// successful changes.
const QByteArray businessBody =
    R"({"id":"b1","name":"Lumen","logo":"https:\/\/x/logo.png","watermark_position":"top-left"})";

} // namespace

class BusinessRepositoryTest : public QObject
{
    Q_OBJECT

    LoopbackHttpServer server;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<ApiBusinessProvider> provider;
    // The test's clock. It starts at the real time and then moves only when a test adds to it, so
    // entries age by exact steps.
    InMemoryCacheService::Clock::time_point now = InMemoryCacheService::Clock::now();
    // The repository below is given raw pointers to this cache and to the provider. Members are
    // destroyed in reverse order, so it has to stay declared after both.
    std::unique_ptr<InMemoryCacheService> cache;
    std::unique_ptr<BusinessRepository> repository;
    // The answer to each request path (without the API prefix); unknown paths get a 404.
    QMap<QByteArray, RawResponse> answers;

    RawRequest last() const { return server.requests().last(); }
    qsizetype sent() const { return server.requests().size(); }
    // The path is given without the API prefix but with its closing slash. A second call for the
    // same path replaces the earlier answer.
    void answer(const QByteArray &path, int status, const QByteArray &body)
    {
        answers.insert(path, RawResponse{.status = status, .body = body});
    }

    // One entry under every key the repository uses, for two businesses.
    void fillCache()
    {
        // Entries are put straight into the cache, without requests, and in the response types the
        // repository reads. The offline test depends on this when it gets the list of b2 back.
        const auto business = std::make_shared<const ApiResponse<Business>>(
            ApiResponse<Business>::ok(Business{.id = QStringLiteral("b1")}));
        cache->setCache<ApiResponse<Business>>(BusinessRepository::currentBusinessKey, business);
        for (const QString &id : {QStringLiteral("b1"), QStringLiteral("b2")}) {
            cache->setCache<ApiResponse<QList<BusinessMember>>>(
                BusinessRepository::membersKeyPrefix + id,
                std::make_shared<const ApiResponse<QList<BusinessMember>>>(
                    ApiResponse<QList<BusinessMember>>::ok(QList<BusinessMember>{})));
            cache->setCache<ApiResponse<QList<BusinessInvitation>>>(
                BusinessRepository::invitationsKeyPrefix + id,
                std::make_shared<const ApiResponse<QList<BusinessInvitation>>>(
                    ApiResponse<QList<BusinessInvitation>>::ok(QList<BusinessInvitation>{})));
        }
    }
    QStringList cachedKeys() const
    {
        QStringList keys;
        // The order is fixed because the result is compared with expected lists as a whole.
        // Expected keys have to be written in this same order.
        const QStringList all{"current_business", "business_members_b1", "business_members_b2",
                              "business_invitations_b1", "business_invitations_b2"};
        for (const QString &key : all)
            if (cache->isCacheValid(key))
                keys.append(key);
        return keys;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(server.listen());
        // The lookup happens when a request arrives, so a test can change an answer between two
        // calls.
        server.setHandler([this](const RawRequest &request) -> std::optional<RawResponse> {
            QByteArray path = request.path;
            // Removes the eight characters of the prefix without checking them, which works
            // because the client's base address below begins its path with the same prefix.
            path.remove(0, qsizetype(strlen("/api/v5/")));
            if (path == "never-answered/")
                return std::nullopt;
            // Paths are compared as they arrive, still percent-encoded. One that no test has
            // registered is answered with 404 instead of hanging.
            return answers.value(path, RawResponse{.status = 404, .body = R"({"message":"nope"})"});
        });
        client = std::make_unique<ApiClient>(server.url("/api/v5/"));
        provider = std::make_unique<ApiBusinessProvider>(client.get());
        // The function reads the member each time it is called, so adding to now ages whatever is
        // stored already.
        cache = std::make_unique<InMemoryCacheService>([this] { return now; });
        repository = std::make_unique<BusinessRepository>(provider.get(), cache.get());
    }

    void init()
    {
        answers.clear();
        cache->clearAll();
        // The business can be read in every test by default. Tests that need another answer
        // override this one.
        answer("business/me/", 200, businessBody);
    }

    void theBusinessIsReadOnceUntilForcedOrExpired()
    {
        auto first = waitForTask(repository->getCurrentBusiness());
        QVERIFY(first.success);
        QCOMPARE(first.data->name, QStringLiteral("Lumen"));
        QCOMPARE(first.data->logoText(), QStringLiteral("https://x/logo.png"));
        const qsizetype afterFirst = sent();

        // Fresh: answered from the cache.
        answer("business/me/", 200, R"({"id":"b1","name":"Renamed"})");
        // The server would now say Renamed, so getting Lumen shows that the answer came from the
        // cache.
        QCOMPARE(waitForTask(repository->getCurrentBusiness()).data->name, QStringLiteral("Lumen"));
        QCOMPARE(sent(), afterFirst);

        // Forced: asked, and the answer replaces the entry.
        QCOMPARE(waitForTask(repository->getCurrentBusiness(true)).data->name,
                 QStringLiteral("Renamed"));
        QCOMPARE(sent(), afterFirst + 1);
        // Reading the cache directly shows that the forced answer was stored and not just
        // returned.
        QCOMPARE(cache->getCache<ApiResponse<Business>>("current_business")->data->name,
                 QStringLiteral("Renamed"));

        // Exactly 8 hours old is still served; a microsecond more is not.
        answer("business/me/", 200, R"({"id":"b1","name":"Later"})");
        // The clock has not moved since the forced read stored its answer, so that entry is now
        // exactly eight hours old.
        now += std::chrono::hours(8);
        QCOMPARE(waitForTask(repository->getCurrentBusiness()).data->name,
                 QStringLiteral("Renamed"));
        now += std::chrono::microseconds(1);
        QCOMPARE(waitForTask(repository->getCurrentBusiness()).data->name, QStringLiteral("Later"));
        // Two requests since the first read: the forced one and the one after expiry. The read at
        // exactly eight hours sent none.
        QCOMPARE(sent(), afterFirst + 2);

        // A failure is returned but never replaces what is stored.
        answer("business/me/", 500, R"({"message":"down"})");
        const auto failed = waitForTask(repository->getCurrentBusiness(true));
        QVERIFY(!failed.success);
        QCOMPARE(failed.messageOr({}), QStringLiteral("down"));
        // Later is the last good answer. The failed forced read asked the service but left this
        // entry alone.
        QCOMPARE(cache->getCache<ApiResponse<Business>>("current_business")->data->name,
                 QStringLiteral("Later"));
    }

    void eachChangeDropsWhatItMakesStale_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        // The keys that must still be cached after the change, starting from one entry under each
        // key for two businesses.
        QTest::addColumn<QStringList>("left");

        const QStringList all{"current_business", "business_members_b1", "business_members_b2",
                              "business_invitations_b1", "business_invitations_b2"};
        const QStringList none;
        // Business changes drop every business entry; image changes even when refused.
        QTest::newRow("details saved")
            << "details" << QByteArray("business/update/") << 200 << none;
        QTest::newRow("details refused")
            << "details" << QByteArray("business/update/") << 400 << all;
        QTest::newRow("position saved")
            << "position" << QByteArray("business/update/") << 200 << none;
        QTest::newRow("position refused")
            << "position" << QByteArray("business/update/") << 500 << all;
        // The status matches that of the refused position change above, yet here everything goes.
        // Uploading or deleting an image clears the entries whatever the answer.
        QTest::newRow("logo refused") << "logo" << QByteArray("business/update/") << 500 << none;
        QTest::newRow("watermark refused")
            << "watermark" << QByteArray("business/update/") << 400 << none;
        QTest::newRow("logo delete refused")
            << "deleteLogo" << QByteArray("business/delete-logo/") << 404 << none;
        QTest::newRow("watermark delete saved")
            << "deleteWatermark" << QByteArray("business/delete-watermark/") << 200 << none;
        // Team changes drop only their own list of their own business, on success.
        QTest::newRow("role changed")
            << "role" << QByteArray("business/b1/update-member/m1/") << 200
            << QStringList{"current_business", "business_members_b2", "business_invitations_b1",
                           "business_invitations_b2"};
        QTest::newRow("role refused")
            << "role" << QByteArray("business/b1/update-member/m1/") << 400 << all;
        QTest::newRow("member removed")
            << "remove" << QByteArray("business/b1/remove-member/m1/") << 200
            << QStringList{"current_business", "business_members_b2", "business_invitations_b1",
                           "business_invitations_b2"};
        // Inviting answers with 201 and touches the invitations of b1. The member list stays,
        // since the person invited is not a member yet.
        QTest::newRow("invited") << "invite" << QByteArray("business/b1/invite/") << 201
                                 << QStringList{"current_business", "business_members_b1",
                                                "business_members_b2", "business_invitations_b2"};
        QTest::newRow("invitation cancelled")
            << "cancel" << QByteArray("business/b1/cancel-invitation/i1/") << 200
            << QStringList{"current_business", "business_members_b1", "business_members_b2",
                           "business_invitations_b2"};
        QTest::newRow("cancel refused")
            << "cancel" << QByteArray("business/b1/cancel-invitation/i1/") << 400 << all;
    }

    void eachChangeDropsWhatItMakesStale()
    {
        QFETCH(QString, change);
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QStringList, left);

        QTemporaryDir dir;
        // The image is written for every row, though just the two upload rows use it.
        const QString image = dir.filePath("logo.png");
        QFile file(image);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The escape ends after 89 because P is not a hexadecimal digit, so the file starts with
        // that one byte followed by plain letters.
        file.write("\x89PNG-bytes");
        file.close();

        // Rows below 300 get a business as their body and the others an error message, so the
        // answer always fits its status.
        answer(path, status, status < 300 ? businessBody : QByteArray(R"({"message":"refused"})"));
        // The cache is filled before the request count is taken and before the change runs, so any
        // missing key was dropped by that change.
        fillCache();
        const qsizetype before = sent();
        bool success = false;
        // The row's text picks the call. A name that matches no branch sends nothing and is caught
        // by the request count below.
        if (change == "details")
            success =
                waitForTask(repository->updateBusinessDetails("N", "D", "W", "e@x.test", "P", "A"))
                    .success;
        else if (change == "position")
            success = waitForTask(repository->updateWatermarkPosition("bottom-right")).success;
        else if (change == "logo")
            success = waitForTask(repository->updateBusinessLogo(image)).success;
        else if (change == "watermark")
            success = waitForTask(repository->updateBusinessWatermark(image)).success;
        else if (change == "deleteLogo")
            success = waitForTask(repository->deleteLogo()).success;
        else if (change == "deleteWatermark")
            success = waitForTask(repository->deleteWatermark()).success;
        else if (change == "role")
            success = waitForTask(repository->updateMemberRole("b1", "m1", "viewer")).success;
        else if (change == "remove")
            success = waitForTask(repository->removeMember("b1", "m1")).success;
        else if (change == "invite")
            success = waitForTask(repository->inviteMember("b1", "new@x.test", "member")).success;
        else if (change == "cancel")
            success = waitForTask(repository->cancelInvitation("b1", "i1")).success;
        // Exactly one request also means that a change does not fetch the dropped entries again by
        // itself. That is left to the next read.
        QCOMPARE(sent(), before + 1);
        QCOMPARE(last().path, "/api/v5/" + path);
        QCOMPARE(success, status < 300);
        QCOMPARE(cachedKeys(), left);
    }

    void formsCarryOnlyTheirOwnFieldsAndFiles()
    {
        answer("business/update/", 200, businessBody);
        waitForTask(repository->updateWatermarkPosition("bottom-right"));
        QCOMPARE(last().method, QByteArray("PATCH"));
        QVERIFY(last().headers.value("content-type").startsWith("multipart/form-data"));
        // Each part of a multipart body has one such header, so counting them counts the fields
        // sent.
        QCOMPARE(last().body.count("Content-Disposition"), 1);
        QVERIFY(last().body.contains(R"(name="watermark_position")"));
        QVERIFY(last().body.contains("bottom-right"));
        // A part without a file name is a plain form field, so no image goes along with a change
        // of position.
        QVERIFY(!last().body.contains("filename="));

        waitForTask(repository->updateBusinessDetails("Lumen & Co", "", "w", "e@x.test", "p", "a"));
        const QByteArray body = last().body;
        // The description is empty in this call and still counts among the six. Empty fields are
        // sent and not left out.
        QCOMPARE(body.count("Content-Disposition"), 6);
        qsizetype at = 0;
        for (const char *name : {"name", "description", "website", "email", "phone", "address"}) {
            // Each search starts where the previous field was found, so a field out of order is
            // missed. A missing name gives -1, which fails the check below.
            const qsizetype next =
                body.indexOf(QByteArray("name=\"") + name + QByteArray("\""), at);
            QVERIFY2(next > at, name); // present, in this order
            at = next;
        }
        // The ampersand travels as it is, because a multipart body does not encode its values the
        // way a URL does.
        QVERIFY(body.contains("Lumen & Co"));

        QTemporaryDir dir;
        const QString image = dir.filePath("mark one.png");
        QFile file(image);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("png-bytes-here");
        file.close();
        waitForTask(repository->updateBusinessWatermark(image));
        QCOMPARE(last().body.count("Content-Disposition"), 1);
        // The file name is the last part of the path, and its space is kept.
        QVERIFY(last().body.contains(R"(name="watermark"; filename="mark one.png")"));
        QVERIFY(last().body.contains("png-bytes-here"));

        // A file that cannot be read sends nothing and fails like an unanswered call.
        const qsizetype before = sent();
        // No file of this name was created in the folder. The call returns a failed response
        // instead of throwing.
        const auto missing = waitForTask(repository->updateBusinessLogo(dir.filePath("gone.png")));
        QVERIFY(!missing.success);
        QCOMPARE(sent(), before);
    }

    void listsComeOnlyUnderTheirKey_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("count");

        QTest::newRow("empty list") << 200 << QByteArray(R"({"members": []})") << true << 0;
        QTest::newRow("two")
            << 200
            << QByteArray(
                   R"({"members": [{"id":"m1","role":"admin","is_active":true},{"id":"m2"}]})")
            << true << 2;
        // The list is accepted only inside an object under the key members. A bare array, another
        // key or a null there makes the read fail even with status 200.
        QTest::newRow("bare array") << 200 << QByteArray(R"([{"id":"m1"}])") << false << 0;
        QTest::newRow("other key") << 200 << QByteArray(R"({"results": []})") << false << 0;
        QTest::newRow("null list") << 200 << QByteArray(R"({"members": null})") << false << 0;
        QTest::newRow("not json") << 200 << QByteArray("<html>") << false << 0;
        QTest::newRow("error status") << 403 << QByteArray(R"({"message":"no"})") << false << 0;
        // The status is not looked at when the list is there.
        QTest::newRow("list with odd status")
            << 202 << QByteArray(R"({"members": [{"id":"m1"}]})") << true << 1;
    }

    void listsComeOnlyUnderTheirKey()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(int, count);

        answer("business/b1/members/", status, body);
        const auto response = waitForTask(repository->getBusinessMembers("b1"));
        QCOMPARE(response.success, success);
        if (success) {
            // A list with no elements is a success with count zero, and it is cached like any
            // other.
            QCOMPARE(response.data->size(), count);
            QVERIFY(cache->isCacheValid("business_members_b1"));
        } else {
            // Every failing row ends in the same error type, even the 403, whose own message is
            // not passed on.
            QCOMPARE(response.error->type(), ErrorType::fromJsonError);
            QVERIFY(!response.error->hasMessage());
            QVERIFY(!response.message);
            // Nothing is stored for an unreadable list, so the next read asks the service again.
            QVERIFY(!cache->isCacheValid("business_members_b1"));
        }
    }

    void aWrongElementReachesTheCaller()
    {
        // The list is in its place, but one id is a number. That leaves the task as an exception
        // and does not become a failed response, so callers have to be ready for it.
        answer("business/b1/invitations/", 200, R"({"invitations": [{"id": 7}]})");
        QVERIFY_THROWS_EXCEPTION(JsonTypeError,
                                 waitForTask(repository->getBusinessInvitations("b1")));
        answer("business/b1/invitations/", 200,
               R"({"invitations": [{"id":"i1","status":"PENDING"}]})");
        // This second read reaches the server and gets the new answer, which shows that the
        // exception left nothing in the cache.
        const auto response = waitForTask(repository->getBusinessInvitations("b1"));
        // The status is stored in the capitals the service used. Evening out the case is left to
        // whoever displays it.
        QCOMPARE(response.data->first().status, QStringLiteral("PENDING"));
        QCOMPARE(last().path, QByteArray("/api/v5/business/b1/invitations/"));
    }

    void outcomesCountOnlyTheirSuccessStatuses_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("success");

        QTest::newRow("invite 200") << "invite" << 200 << true;
        QTest::newRow("invite 201") << "invite" << 201 << true;
        // Success is a short list of statuses, not the whole range from 200 to 299: inviting
        // accepts 200 and 201, while the other three calls are shown to accept just 200 or to
        // refuse 201 or 204.
        QTest::newRow("invite 204") << "invite" << 204 << false;
        QTest::newRow("invite 400") << "invite" << 400 << false;
        QTest::newRow("role 200") << "role" << 200 << true;
        QTest::newRow("role 201") << "role" << 201 << false;
        QTest::newRow("remove 204") << "remove" << 204 << false;
        QTest::newRow("cancel 201") << "cancel" << 201 << false;
        QTest::newRow("cancel 500") << "cancel" << 500 << false;
    }

    void outcomesCountOnlyTheirSuccessStatuses()
    {
        QFETCH(QString, call);
        QFETCH(int, status);
        QFETCH(bool, success);

        // The body claims success in every row, so a row that expects failure shows that the
        // status decides and the result field does not.
        const QByteArray body = R"({"result":true,"message":"Done","data":null})";
        ApiResponse<bool> response;
        if (call == "invite") {
            answer("business/b1/invite/", status, body);
            response = waitForTask(repository->inviteMember("b1", "a@x.test", "viewer"));
            // Both sides are compared as parsed objects, so key order and spacing in the sent body
            // do not matter.
            QCOMPARE(QJsonDocument::fromJson(last().body).object(),
                     QJsonObject({{"email", "a@x.test"}, {"role", "viewer"}}));
        } else if (call == "role") {
            answer("business/b1/update-member/m1/", status, body);
            response = waitForTask(repository->updateMemberRole("b1", "m1", "manager"));
            QCOMPARE(QJsonDocument::fromJson(last().body).object(),
                     QJsonObject({{"role", "manager"}}));
        } else if (call == "remove") {
            answer("business/b1/remove-member/m1/", status, body);
            response = waitForTask(repository->removeMember("b1", "m1"));
        } else {
            answer("business/b1/cancel-invitation/i1/", status, body);
            response = waitForTask(repository->cancelInvitation("b1", "i1"));
        }
        QCOMPARE(last().method, QByteArray("POST"));
        QCOMPARE(response.success, success);
        // The outcome is in success alone. Data stays empty even when the call went through.
        QVERIFY(!response.data);
        QVERIFY(!response.message); // the service's message is not carried
    }

    void identifiersStayOneSegment()
    {
        // The answer is registered under the encoded path. An id sent with bare slashes would miss
        // it and get the 404 instead.
        answer("business/a%2F..%2Fb/members/", 200, R"({"members": []})");
        QVERIFY(waitForTask(repository->getBusinessMembers("a/../b")).success);
        QCOMPARE(last().path, QByteArray("/api/v5/business/a%2F..%2Fb/members/"));
    }

    void anUnansweredCallBecomesAFailedResponse()
    {
        // A server that is gone: no reply at all.
        QTcpServer gone;
        // Listening for a moment makes the system hand out a free port. Once the server is closed,
        // connections to that port find nobody there.
        QVERIFY(gone.listen(QHostAddress::LocalHost));
        const QUrl base(QStringLiteral("http://127.0.0.1:%1/api/v5/").arg(gone.serverPort()));
        gone.close();
        ApiClient offline(base);
        ApiBusinessProvider offlineProvider(&offline);
        // This repository has its own offline client but shares the fixture's cache, so the
        // entries filled in below are visible to it.
        BusinessRepository offlineRepository(&offlineProvider, cache.get());
        fillCache();
        // The read is forced because a fresh entry is in the cache and would otherwise answer
        // without trying the network.
        const auto business = waitForTask(offlineRepository.getCurrentBusiness(true));
        QVERIFY(!business.success);
        QCOMPARE(business.error->type(), ErrorType::noConnection);
        QVERIFY(!waitForTask(offlineRepository.inviteMember("b1", "a@x.test", "member")).success);
        // A fresh entry still answers without the service.
        QVERIFY(waitForTask(offlineRepository.getBusinessMembers("b2")).success);
        // A failed logo upload still drops the business entries.
        QTemporaryDir dir;
        QFile file(dir.filePath("l.png"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        // Closing writes out the buffered byte, so the upload finds the whole file on disk.
        file.close();
        QVERIFY(!waitForTask(offlineRepository.updateBusinessLogo(file.fileName())).success);
        // Even an upload that got no answer clears the member and invitation lists of both
        // businesses along with the business itself.
        QCOMPARE(cachedKeys(), QStringList());
    }
};

// The event loop of this application object drives the server and the client, which run in the
// same process. No display is needed.
QTEST_GUILESS_MAIN(BusinessRepositoryTest)
#include "BusinessRepositoryTest.moc"
