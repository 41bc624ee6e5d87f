// What the billing reads put on the wire and what the repository keeps: the paths and their
// query order, the cache keys, one answer object for every reader, failures never stored, and
// a reload that asks again and stores the fresh answer.

#include "data/billing/BillingRepository.h"
#include "core/InMemoryCacheService.h"
#include "data/api/ApiClient.h"
#include "support/LoopbackHttpServer.h"
#include "support/TaskWait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace pivra;
using namespace pivra::test;

// Runs the billing repository over real HTTP against a loopback server and checks both ends: the
// request that arrives and the answer object that comes back. One handler, set once, answers from
// two fields of the fixture, so a test steers the service by changing subscriptionStatus or
// planName before it reads. Client, provider and repository are built once for the whole run and
// share one cache, which is emptied before each test. Cache hits show in two ways: the request
// count stands still, and two reads return the same pointer.
class BillingRepositoryTest : public QObject
{
    Q_OBJECT

    LoopbackHttpServer server;
    // The provider is built on a raw pointer to the client, and the repository on raw pointers to
    // the provider and the cache. Members are destroyed in reverse order of declaration, so keep
    // the repository last and the client ahead of the provider.
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<ApiBillingProvider> provider;
    InMemoryCacheService cache;
    std::unique_ptr<BillingRepository> repository;
    // Any value but 200 makes the summary path answer with the refusal body. init() does not reset
    // this field or planName, so a test that changes one has to put it back.
    int subscriptionStatus = 200;
    QString planName = QStringLiteral("Starter");

    // Needs at least one request on record, because last() on an empty list is not allowed.
    RawRequest last() const { return server.requests().last(); }
    // Counts over the whole run, so tests compare it with a number taken just before the step they
    // check.
    qsizetype requestCount() const { return server.requests().size(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(server.listen());
        server.setHandler([this](const RawRequest &request) -> std::optional<RawResponse> {
            if (request.path.startsWith("/api/v5/billing/subscriptions/summary/")) {
                if (subscriptionStatus != 200)
                    return RawResponse{
                        .status = subscriptionStatus,
                        .body = R"({"result":false,"message":"Not now.","error_code":"x"})"};
                // planName is read when the request arrives, so a change between two reads shows
                // up in the second answer.
                return RawResponse{
                    .body = QJsonDocument(QJsonObject{{"plan_name", planName}}).toJson()};
            }
            if (request.path.startsWith("/api/v5/billing/plans/"))
                return RawResponse{.body =
                                       R"({"count":0,"next":null,"previous":null,"results":[]})"};
            // The question mark in the prefix separates the list from a single transaction. A path
            // such as transactions/t-1/ does not match and falls through to the 404 below.
            if (request.path.startsWith("/api/v5/billing/transactions/?"))
                return RawResponse{.body =
                                       R"({"count":0,"next":null,"previous":null,"results":[]})"};
            return RawResponse{.status = 404,
                               .body = R"({"result":false,"message":"No such transaction."})"};
        });
        client = std::make_unique<ApiClient>(server.url("/api/v5/"));
        provider = std::make_unique<ApiBillingProvider>(client.get());
        repository = std::make_unique<BillingRepository>(provider.get(), &cache);
    }

    void init() { cache.clearAll(); }

    void readsAskForTheirPaths()
    {
        waitForTask(repository->getPlans());
        QCOMPARE(last().method, QByteArray("GET"));
        QCOMPARE(last().path, QByteArray("/api/v5/billing/plans/?offset=0&limit=10"));
        waitForTask(repository->getCurrentSubscription());
        QCOMPARE(last().path, QByteArray("/api/v5/billing/subscriptions/summary/"));
        // The arguments are limit, then offset: (10, 20) must arrive as offset=20&limit=10.
        waitForTask(repository->getTransactions(10, 20));
        QCOMPARE(last().path, QByteArray("/api/v5/billing/transactions/?offset=20&limit=10"));
        // An id from the service is one path segment, whatever it holds.
        const auto answer = waitForTask(repository->getTransactionById("a/../b?x=1"));
        // The slashes become %2F, the question mark %3F and the equals sign %3D, while the dots
        // stay. Left unencoded, the id would add path segments and start a query.
        QCOMPARE(last().path, QByteArray("/api/v5/billing/transactions/a%2F..%2Fb%3Fx%3D1/"));
        QCOMPARE(answer->error->type(), ErrorType::notFound);
        QCOMPARE(answer->message, QStringLiteral("No such transaction."));
    }

    void answersAreKeptUnderTheirKeys()
    {
        // The key takes offset first and limit second, the reverse of getTransactions(). The page
        // read below with (10, 20) is therefore stored as transactions_20_10.
        QCOMPARE(BillingRepository::transactionsKey(20, 10), QStringLiteral("transactions_20_10"));
        QCOMPARE(BillingRepository::transactionsKey(0, 5), QStringLiteral("transactions_0_5"));
        QCOMPARE(BillingRepository::transactionKey("t-1"), QStringLiteral("transactions_t-1"));

        const auto page = waitForTask(repository->getTransactions(10, 20));
        QVERIFY(cache.isCacheValid("transactions_20_10"));
        const qsizetype before = requestCount();
        const auto again = waitForTask(repository->getTransactions(10, 20));
        QCOMPARE(requestCount(), before);
        // Comparing pointers shows that the second reader got the stored object itself, not an
        // equal copy.
        QCOMPARE(again.get(), page.get());

        const auto plans = waitForTask(repository->getPlans());
        QVERIFY(cache.isCacheValid("billing_plans_0_10"));
        QCOMPARE(waitForTask(repository->getPlans()).get(), plans.get());
        // Another page is another key.
        waitForTask(repository->getTransactions(10, 30));
        // Two requests since the count was taken: the first plans read and the page at offset 30.
        // The second plans read came from the cache.
        QCOMPARE(requestCount(), before + 2);
    }

    void aSecondSubscriptionReadIsTheSameAnswer()
    {
        const auto first = waitForTask(repository->getCurrentSubscription());
        QVERIFY(cache.isCacheValid("current_subscription"));
        const qsizetype before = requestCount();
        const auto second = waitForTask(repository->getCurrentSubscription());
        QCOMPARE(requestCount(), before);
        QCOMPARE(second.get(), first.get());
        QCOMPARE(second->data->planName, QStringLiteral("Starter"));
    }

    void failuresAreNeverStored()
    {
        subscriptionStatus = 500;
        const auto refused = waitForTask(repository->getCurrentSubscription());
        QCOMPARE(refused->error->type(), ErrorType::response);
        QCOMPARE(refused->message, QStringLiteral("Not now."));
        QVERIFY(!cache.isCacheValid("current_subscription"));
        subscriptionStatus = 200;
        const qsizetype before = requestCount();
        QVERIFY(waitForTask(repository->getCurrentSubscription())->success);
        // One more request proves that the refusal left nothing behind to answer from.
        QCOMPARE(requestCount(), before + 1);
    }

    void aReloadAsksAgainAndStoresTheFreshAnswer()
    {
        // Holding this pointer keeps the old answer alive after the reload has replaced it in the
        // cache.
        const auto stale = waitForTask(repository->getCurrentSubscription());
        planName = QStringLiteral("Professional");
        const qsizetype before = requestCount();
        const auto fresh =
            waitForTask(repository->getCurrentSubscription(BillingRepository::Read::reload));
        QCOMPARE(requestCount(), before + 1);
        QCOMPARE(fresh->data->planName, QStringLiteral("Professional"));
        // Every later reader gets the fresh answer from the cache.
        const auto later = waitForTask(repository->getCurrentSubscription());
        QCOMPARE(later.get(), fresh.get());
        QCOMPARE(requestCount(), before + 1);
        // The reload stores a new object and leaves the old one as it was, so a reader still
        // holding it sees no change.
        QCOMPARE(stale->data->planName, QStringLiteral("Starter"));
        planName = QStringLiteral("Starter");

        // A reload that fails keeps the stored answer.
        subscriptionStatus = 503;
        QVERIFY(!waitForTask(repository->getCurrentSubscription(BillingRepository::Read::reload))
                     ->success);
        QCOMPARE(waitForTask(repository->getCurrentSubscription()).get(), fresh.get());
        subscriptionStatus = 200;
    }

    void forgettingTransactionsDropsEveryPage()
    {
        waitForTask(repository->getTransactions(10, 0));
        waitForTask(repository->getTransactions(10, 10));
        // The plans entry is the control: it must outlive the call that drops both transaction
        // pages.
        waitForTask(repository->getPlans());
        repository->forgetTransactions();
        QVERIFY(!cache.isCacheValid("transactions_0_10"));
        QVERIFY(!cache.isCacheValid("transactions_10_10"));
        QVERIFY(cache.isCacheValid("billing_plans_0_10"));
    }

    void noAnswerIsAFailedResponse()
    {
        // A closed port: the read ends in a response, not an exception.
        ApiClient closed(QUrl("http://127.0.0.1:1/api/v5/"));
        ApiBillingProvider unreachable(&closed);
        BillingRepository offline(&unreachable, &cache);
        const auto answer = waitForTask(offline.getTransactions(10, 0));
        QVERIFY(!answer->success);
        QCOMPARE(answer->error->type(), ErrorType::noConnection);
        // No reply means no text from the service, so the message stays empty and the error type
        // alone tells what happened.
        QVERIFY(!answer->message);
        QVERIFY(!cache.isCacheValid("transactions_0_10"));
    }
};

QTEST_GUILESS_MAIN(BillingRepositoryTest)
#include "BillingRepositoryTest.moc"
