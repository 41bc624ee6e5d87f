#include "app/auth/AuthController.h"
#include "core/AppSettings.h"
#include "core/InMemoryCacheService.h"
#include "core/Registry.h"
#include "data/api/ApiClient.h"
#include "data/auth/ApiAuthProvider.h"
#include "data/auth/ApiAuthRepository.h"
#include "data/auth/Storage.h"
#include "data/auth/TokenRefresher.h"
#include "support/LoopbackHttpServer.h"
#include "support/ServiceProcess.h"
#include "support/TaskWait.h"

#include <QLoggingCategory>
#include <QTest>

#include <tuple>
#include <vector>

using namespace pivra;
using namespace std::chrono_literals;

namespace {

// Everything the service client writes to its log category.
QStringList apiLog;
// Takes the messages that are not the client's, and is put back when the tests end.
QtMessageHandler previousHandler = nullptr;

// The client's lines are kept and not printed; the rest goes on to the handler that was there
// before, so the test's other output still appears.
void captureApiLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (qstrcmp(context.category, "pivra.api") == 0)
        apiLog << message;
    else
        previousHandler(type, context, message);
}

// The prefix decides what is counted: "Url:user/profile/" matches the profile requests, while
// "Url:http" matches full addresses, which only renewals have.
int countLines(const QString &prefix)
{
    int n = 0;
    for (const QString &line : std::as_const(apiLog))
        n += line.startsWith(prefix) ? 1 : 0;
    return n;
}

// Waits for requests that are already on their way (tasks start at once) and gives their
// statuses in the order given.
QCoro::Task<QList<int>> statusesOf(std::vector<QCoro::Task<HttpReply>> requests)
{
    // The vector is a by-value parameter and so lives in the coroutine's frame; a reference could
    // be left dangling once the first wait suspends it.
    QList<int> statuses;
    for (auto &request : requests) {
        const HttpReply reply = co_await std::move(request);
        statuses << reply.status;
    }
    co_return statuses;
}

} // namespace

// Lets an ErrorType travel through a column of test data.
Q_DECLARE_METATYPE(ErrorType)

// The service client, the sign-in endpoints and the token renewal against the stand-in service.
class ApiClientServiceTest : public QObject
{
    Q_OBJECT

    test::ServiceProcess service;
    // Both pointers are borrowed from the registry, which owns the objects. They are valid until
    // it is cleared, and registerClient sets them again.
    ApiClient *client = nullptr;
    AuthController *auth = nullptr;

    // The same registrations the program makes at start-up, over a memory-only store.
    void registerClient(const QUrl &baseUrl, HttpTimeouts timeouts = {})
    {
        // The order follows the dependencies: the client gets the controller as its token source,
        // the provider takes the client, and the repository takes the provider, all as plain
        // pointers.
        auto &registry = ServiceRegistry::instance();
        registry.put<Storage>(std::make_unique<Storage>(), {}, true);
        registry.put<InMemoryCacheService>(std::make_unique<InMemoryCacheService>());
        auth = registry.put<AuthController>(std::make_unique<AuthController>(), {}, true);
        client = registry.put<ApiClient>(std::make_unique<ApiClient>(baseUrl, timeouts), {}, true);
        client->setTokenSource(auth);
        auto *provider =
            registry.put<ApiAuthProvider>(std::make_unique<ApiAuthProvider>(client), {}, true);
        registry.put<ApiAuthRepository>(std::make_unique<ApiAuthRepository>(provider), {}, true);
    }

    void signIn()
    {
        // The tokens come straight from the service and are put in the store, so a test starts
        // signed in without passing through the login code it does not examine.
        const auto [access, refresh] = service.signIn();
        QVERIFY(!access.isEmpty());
        test::waitForTask(auth->tokenStorage().saveTokens(access, refresh));
    }

    // Token renewals sent so far (the renewal has a client of its own and a full address).
    int renewals() const
    {
        return countLines(QStringLiteral("Url:") + service.baseUrl().toString() +
                          QStringLiteral("user/token/refresh/"));
    }

    // Every access token issued so far stops working.
    void expireAccessTokens()
    {
        // The client is not told. It goes on sending the stored token and learns of the expiry
        // from a 401, which is what starts a renewal.
        QCOMPARE(service.dev("POST", QStringLiteral("tokens/expire")).status, 200);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(service.start(), qPrintable(service.errorText()));
        // The counted lines belong to this category; with its debug output filtered out they would
        // never reach the handler.
        QLoggingCategory::setFilterRules(QStringLiteral("pivra.api.debug=true"));
        previousHandler = qInstallMessageHandler(captureApiLog);
    }

    void init()
    {
        // The log is emptied after the registrations, so the counts start with the test's own
        // requests.
        registerClient(service.baseUrl());
        apiLog.clear();
    }

    void cleanup()
    {
        // A fault may have uses left when the test ends, and the service process is shared with
        // the next test.
        service.dev("DELETE", QStringLiteral("faults"));
        ServiceRegistry::instance().clear();
    }

    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    void signInThenTheProfileCheckPasses()
    {
        QVERIFY(!test::waitForTask(auth->validate())); // nothing stored: no request at all
        QCOMPARE(countLines(QStringLiteral("Url:")), 0);

        const auto response = test::waitForTask(ApiAuthRepository::to()->login(
            LoginRequest{service.demoEmail(), service.demoPassword()}));
        QVERIFY(response.success);
        // There are two flags: the envelope's, checked above, and the one inside the sign-in
        // answer itself.
        QVERIFY(response.data && response.data->success);
        QVERIFY(!response.data->access.isEmpty() && !response.data->refresh.isEmpty());
        QCOMPARE(response.data->user.email, std::optional<QString>(service.demoEmail()));
        // The tokens are handed to the controller here, and the profile check below relies on
        // them.
        test::waitForTask(auth->saveCredentials(response.data->access, response.data->refresh,
                                                response.data->user));

        QVERIFY(test::waitForTask(auth->validate()));
        const auto profile = test::waitForTask(ApiAuthRepository::to()->user());
        QVERIFY(profile.success);
        QCOMPARE(profile.data->email, std::optional<QString>(service.demoEmail()));
        QVERIFY(profile.data->business && profile.data->business->id);
    }

    void aWrongPasswordIsRefusedWithTheServicesMessage()
    {
        const auto response = test::waitForTask(ApiAuthRepository::to()->login(
            LoginRequest{service.demoEmail(), QStringLiteral("not-the-password")}));
        QVERIFY(!response.success);
        // The refusal arrives as a bad request. It is a 401 that leads to a renewal, so a wrong
        // password must not look like an expired token.
        QCOMPARE(response.error->type(), ErrorType::badRequest);
        QCOMPARE(response.message,
                 std::optional<QString>(QStringLiteral("Invalid email or password.")));
        QCOMPARE(countLines(QStringLiteral("Url:http")), 0); // a refused sign-in renews nothing
    }

    void anExpiredAccessTokenIsRenewedOnceAndTheRequestRepeated()
    {
        signIn();
        // Taken before the expiry, so that the tokens and the time stamp can be shown to have
        // changed afterwards.
        const QString oldAccess = auth->getAccessToken();
        const QString oldRefresh = auth->tokenStorage().getRefreshToken();
        const auto oldStamp = auth->tokenStorage().lastRefresh();
        QTest::qWait(5); // a later time stamp
        QCOMPARE(service.dev("POST", QStringLiteral("tokens/expire")).status, 200);

        const HttpReply reply = test::waitForTask(client->get(QStringLiteral("user/profile/")));
        QCOMPARE(reply.status, 200); // the caller never sees the 401
        // One request that was refused and one repeat with the new token.
        QCOMPARE(countLines(QStringLiteral("Url:user/profile/")), 2);
        QCOMPARE(renewals(), 1);

        QVERIFY(auth->getAccessToken() != oldAccess);
        // A renewal replaces the refresh token too. The old one no longer works, so failing to
        // store the new one would make the next renewal fail.
        QVERIFY(auth->tokenStorage().getRefreshToken() != oldRefresh);
        QVERIFY(auth->tokenStorage().lastRefresh() > oldStamp);
        QVERIFY(test::waitForTask(auth->validate())); // the new token works
    }

    void aFailedRenewalHandsThe401ToTheCaller()
    {
        // The service issued neither token, so the request is refused and the renewal after it as
        // well.
        test::waitForTask(auth->tokenStorage().saveTokens(QStringLiteral("stale-access"),
                                                          QStringLiteral("stale-refresh")));
        const auto response = test::waitForTask(ApiAuthRepository::to()->user());
        QVERIFY(!response.success);
        QCOMPARE(response.error->type(), ErrorType::unauthorize);
        QVERIFY(response.message && !response.message->isEmpty());
        QCOMPARE(countLines(QStringLiteral("Url:user/profile/")), 1); // not repeated
        QCOMPARE(countLines(QStringLiteral("Url:http")), 1);          // one renewal attempt
        // A failed renewal changes nothing in the store and signs nobody out.
        QCOMPARE(auth->getAccessToken(), QStringLiteral("stale-access"));
        QCOMPARE(auth->tokenStorage().getRefreshToken(), QStringLiteral("stale-refresh"));
        // The kept tokens are still not valid ones: the check asks the service and is refused.
        QVERIFY(!test::waitForTask(auth->validate()));
    }

    void requestsRefusedTogetherShareOneRenewal_data()
    {
        QTest::addColumn<int>("requests");
        QTest::newRow("two") << 2;
        QTest::newRow("five") << 5;
    }

    void requestsRefusedTogetherShareOneRenewal()
    {
        QFETCH(int, requests);
        signIn();
        expireAccessTokens();
        // A slow renewal, so that the other refusals arrive while it is on its way.
        service.dev("POST", QStringLiteral("faults"),
                    {{"path", "user/token/refresh"}, {"delay_ms", 400}});
        // The tasks start when they are created, so the requests are on their way together before
        // the first one is awaited.
        std::vector<QCoro::Task<HttpReply>> inFlight;
        for (int i = 0; i < requests; ++i)
            inFlight.push_back(client->get(QStringLiteral("user/profile/")));

        // The round brackets matter: they make a list of that many 200s, whereas braces would make
        // a list of two numbers.
        QCOMPARE(test::waitForTask(statusesOf(std::move(inFlight))), QList<int>(requests, 200));
        QCOMPARE(renewals(), 1);
        // Five requests give five refusals and five repeats, so 10 lines, beside a single renewal.
        QCOMPARE(countLines(QStringLiteral("Url:user/profile/")), 2 * requests); // each once more
        QVERIFY(test::waitForTask(auth->validate()));
    }

    // A refusal may concern a token that has been replaced in the meantime. Repeating with the
    // stored token is then enough, and a second renewal would be wasted.
    void aRequestRefusedAfterTheRenewalRepeatsWithoutAnother()
    {
        signIn();
        expireAccessTokens();
        // The dashboard's refusal comes back only after the profile's renewal has ended.
        service.dev("POST", QStringLiteral("faults"), {{"path", "dashboard"}, {"delay_ms", 1500}});
        std::vector<QCoro::Task<HttpReply>> inFlight;
        inFlight.push_back(client->get(QStringLiteral("user/profile/")));
        inFlight.push_back(client->get(QStringLiteral("dashboard/")));

        // The list stands in brackets because the macro would otherwise split it at its comma.
        QCOMPARE(test::waitForTask(statusesOf(std::move(inFlight))), (QList<int>{200, 200}));
        QCOMPARE(renewals(), 1);
        QCOMPARE(countLines(QStringLiteral("Url:dashboard/")), 2);
    }

    void aRenewalAnswerWithoutBothTokensStoresNothing_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        const QJsonObject user{{"email", "demo@pivra.test"}};
        QTest::newRow("no refresh token") << QJsonObject{{"access", "new-access"}, {"user", user}};
        QTest::newRow("no access token") << QJsonObject{{"refresh", "new-refresh"}, {"user", user}};
        // Both names are present in this row but their values are empty, so looking for the names
        // alone would wrongly accept it.
        QTest::newRow("empty tokens in an envelope")
            << QJsonObject{{"result", true},
                           {"message", "Renewed"},
                           {"data", QJsonObject{{"access", ""}, {"refresh", ""}, {"user", user}}}};
    }

    void aRenewalAnswerWithoutBothTokensStoresNothing()
    {
        QFETCH(QJsonObject, answer);
        signIn();
        const QString access = auth->getAccessToken();
        const QString refresh = auth->tokenStorage().getRefreshToken();
        const auto stamp = auth->tokenStorage().lastRefresh();
        expireAccessTokens();
        // The status is 200, so nothing but the content of the answer can make the renewal fail.
        service.dev("POST", QStringLiteral("faults"),
                    {{"path", "user/token/refresh"}, {"status", 200}, {"body", answer}});

        const auto response = test::waitForTask(ApiAuthRepository::to()->user());
        QVERIFY(!response.success);
        QCOMPARE(response.error->type(), ErrorType::unauthorize);
        QCOMPARE(renewals(), 1);
        QCOMPARE(countLines(QStringLiteral("Url:user/profile/")), 1); // not repeated
        QCOMPARE(auth->getAccessToken(), access);
        QCOMPARE(auth->tokenStorage().getRefreshToken(), refresh);
        // An unchanged stamp shows that the store was not written at all, not even with the old
        // values.
        QCOMPARE(auth->tokenStorage().lastRefresh(), stamp);
    }

    void aRenewalEndingAfterTheSignInChangedStoresNothing_data()
    {
        QTest::addColumn<bool>("anotherUserSignsIn");
        QTest::newRow("signed out") << false;
        QTest::newRow("another user signed in") << true;
    }

    void aRenewalEndingAfterTheSignInChangedStoresNothing()
    {
        QFETCH(bool, anotherUserSignsIn);
        // In the signed-out row these stay empty, which is also what the store has to give at the
        // end. In the other row they hold the second user's tokens.
        QString access;
        QString refresh;
        if (anotherUserSignsIn) { // asked first: a sign-in takes the service a while
            const QString other = service.dev("GET", QStringLiteral("state"))
                                      .json.object()
                                      .value(QStringLiteral("other_email"))
                                      .toString();
            std::tie(access, refresh) = service.signIn(other, service.demoPassword());
            QVERIFY(!access.isEmpty());
        }
        // The first user signs in last, so it is this user's tokens that the request below
        // carries.
        signIn();
        expireAccessTokens();
        service.dev("POST", QStringLiteral("faults"),
                    {{"path", "user/token/refresh"}, {"delay_ms", 600}});
        // Started but not awaited: the sign-in has to change while this request is still waiting
        // for its renewal.
        auto request = client->get(QStringLiteral("user/profile/"));
        // The wait runs the event loop until the renewal is logged. The 600 ms delay then leaves
        // time to change the sign-in before the answer comes.
        QTRY_COMPARE(renewals(), 1); // on its way

        if (anotherUserSignsIn)
            test::waitForTask(auth->saveCredentials(access, refresh, {}));
        else
            test::waitForTask(auth->forgetTokens());

        // The old sign-in's request gets its refusal; the renewed tokens are dropped.
        QCOMPARE(test::waitForTask(std::move(request)).status, 401);
        QCOMPARE(auth->getAccessToken(), access);
        QCOMPARE(auth->tokenStorage().getRefreshToken(), refresh);
        // One line means no repeat. Repeating would have sent the first user's request with the
        // second user's token.
        QCOMPARE(countLines(QStringLiteral("Url:user/profile/")), 1);
    }

    void aUsedRefreshTokenIsRefused()
    {
        const auto [access, refresh] = service.signIn();
        // Each call gets a refresher of its own, so the second result cannot be one that the first
        // object remembered.
        TokenRefresher first(service.baseUrl());
        const auto renewed = test::waitForTask(first.refresh(refresh));
        QVERIFY(renewed);
        QVERIFY(renewed->access != access);
        QVERIFY(renewed->user.email.has_value());
        TokenRefresher second(service.baseUrl());
        QVERIFY(!test::waitForTask(second.refresh(refresh)));
        TokenRefresher empty(service.baseUrl());
        // An empty token gives no result, the same as a refused one.
        QVERIFY(!test::waitForTask(empty.refresh(QString())));
    }

    void answeredFailuresArePassedThrough_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<ErrorType>("type");
        // Each status has its own error type, while the message and the error code come from the
        // body in all three rows.
        QTest::newRow("403") << 403 << ErrorType::httpError;
        QTest::newRow("404") << 404 << ErrorType::notFound;
        QTest::newRow("500") << 500 << ErrorType::response;
    }

    void answeredFailuresArePassedThrough()
    {
        QFETCH(int, status);
        QFETCH(ErrorType, type);
        signIn();
        const QString access = auth->getAccessToken();
        const auto fault =
            service.dev("POST", QStringLiteral("faults"),
                        {{"path", "user/profile"},
                         {"status", status},
                         {"body", QJsonObject{{"message", "Injected"}, {"error_code", "E"}}}});
        // Were the fault not accepted, the real profile would be answered and the checks below
        // would fail for a misleading reason.
        QCOMPARE(fault.status, 201);
        const auto response = test::waitForTask(ApiAuthRepository::to()->user());
        QVERIFY(!response.success);
        QCOMPARE(response.error->type(), type);
        QCOMPARE(response.message, std::optional<QString>(QStringLiteral("Injected")));
        QCOMPARE(response.errorCode, std::optional<QString>(QStringLiteral("E")));
        // These statuses say nothing about the token, so it is neither renewed nor changed.
        QCOMPARE(countLines(QStringLiteral("Url:http")), 0); // no renewal
        QCOMPARE(auth->getAccessToken(), access);
    }

    void aDroppedConnectionIsAConnectionError()
    {
        signIn();
        // Qt repeats a request once on a dropped keep-alive connection; drop that one too.
        service.dev("POST", QStringLiteral("faults"),
                    {{"path", "user/profile"}, {"drop", true}, {"count", 5}});
        // The client itself throws when no answer came. The repository, asked further down, turns
        // the same failure into a response with an error.
        try {
            test::waitForTask(client->get(QStringLiteral("user/profile/")));
            QFAIL("a dropped connection must not look like an answer");
        } catch (const TransportError &e) {
            QCOMPARE(e.kind(), TransportError::Kind::ConnectionError);
        }
        // With Qt's own repeat each of the two calls uses up to two drops, four in all, so the
        // fault's count of 5 is still enough here.
        const auto response = test::waitForTask(ApiAuthRepository::to()->user());
        QCOMPARE(response.error->type(), ErrorType::noConnection);
        QCOMPARE(response.error->message(), QStringLiteral("No internet connection."));
        // The message holds the service's own words and none arrived; the text for the user is in
        // the error.
        QVERIFY(!response.message);
    }

    void theSignInLogShowsTheEmailButNeitherPasswordNorTokens()
    {
        const auto response = test::waitForTask(ApiAuthRepository::to()->login(
            LoginRequest{service.demoEmail(), service.demoPassword()}));
        QVERIFY(response.success);
        test::waitForTask(auth->saveCredentials(response.data->access, response.data->refresh,
                                                response.data->user));
        test::waitForTask(ApiAuthRepository::to()->user());
        // The expiry forces a renewal, so the log checked below also covers the lines that a
        // renewal writes.
        QCOMPARE(service.dev("POST", QStringLiteral("tokens/expire")).status, 200);
        test::waitForTask(ApiAuthRepository::to()->user()); // renewed on the way

        const QString log = apiLog.join(u'\n');
        // These three checks show that the sign-in really was captured. On an empty log the checks
        // for absent secrets would pass without proving anything.
        QVERIFY(log.contains(QStringLiteral("Url:user/login/")));
        QVERIFY(log.contains(service.demoEmail()));
        QVERIFY(log.contains(QStringLiteral("Authorization: ********")));
        QVERIFY(!log.contains(service.demoPassword()));
        // The first two tokens are those of the sign-in, the last two those of the renewal.
        for (const QString &token :
             {response.data->access, response.data->refresh, auth->getAccessToken(),
              auth->tokenStorage().getRefreshToken()})
            QVERIFY2(!log.contains(token), "a token reached the log");
    }

    // Requests as they arrive on the wire, from a server that records them.
    void theBearerHeaderIsExactlyTheTokenOrAbsent()
    {
        test::LoopbackHttpServer server;
        QVERIFY(server.listen());
        // The same 401 goes to requests and renewals alike, so no renewal can succeed and nothing
        // is repeated.
        server.setHandler([](const test::RawRequest &) {
            return test::RawResponse{
                401, {{"Content-Type", "application/json"}}, R"({"message":"nope"})"};
        });
        ServiceRegistry::instance().clear();
        registerClient(server.url(QStringLiteral("/api/v5/")));

        const HttpReply anonymous = test::waitForTask(client->get(QStringLiteral("user/profile/")));
        QCOMPARE(anonymous.status, 401);
        QCOMPARE(server.requests().size(), 2); // the request, then the renewal with an empty token
        QCOMPARE(server.requests().at(0).path, QByteArray("/api/v5/user/profile/"));
        QVERIFY(!server.requests().at(0).headers.contains("authorization"));
        QCOMPARE(server.requests().at(1).path, QByteArray("/api/v5/user/token/refresh/"));
        QVERIFY(!server.requests().at(1).headers.contains("authorization"));
        QCOMPARE(QJsonDocument::fromJson(server.requests().at(1).body).object(),
                 (QJsonObject{{"refresh", ""}}));

        test::waitForTask(
            auth->tokenStorage().saveTokens(QStringLiteral("tok-123"), QStringLiteral("ref-456")));
        // Indexes 0 and 1 belong to the anonymous call, so this request is number 2. The renewal
        // that its refusal causes comes after it.
        test::waitForTask(client->get(QStringLiteral("user/profile/")));
        QCOMPARE(server.requests().at(2).headers.value("authorization"),
                 QByteArray("Bearer tok-123"));
    }

    void aRenewalThatGetsNoAnswerEndsAndTheCallerGetsThe401()
    {
        test::LoopbackHttpServer server;
        QVERIFY(server.listen());
        // Giving no response leaves the renewal hanging, so only the client's own time limit can
        // end it.
        server.setHandler([](const test::RawRequest &request) -> std::optional<test::RawResponse> {
            if (request.path.endsWith("token/refresh/"))
                return std::nullopt; // never answers
            return test::RawResponse{401, {}, R"({"message":"expired"})"};
        });
        ServiceRegistry::instance().clear();
        // Limits of 300 ms keep the test short, and the 10 s allowed for the whole task below is
        // far beyond them.
        registerClient(server.url(QStringLiteral("/api/v5/")), HttpTimeouts{300ms, 300ms});
        test::waitForTask(
            auth->tokenStorage().saveTokens(QStringLiteral("a"), QStringLiteral("r")));

        const auto response = test::waitForTask(ApiAuthRepository::to()->user(), 10s);
        QCOMPARE(response.error->type(), ErrorType::unauthorize);
        // The text is that of the first refusal: the caller is told why the request failed, not
        // that the renewal ran out of time.
        QCOMPARE(response.message, std::optional<QString>(QStringLiteral("expired")));
        QCOMPARE(auth->getAccessToken(), QStringLiteral("a"));
    }
};

// A core application is enough, as the tests need the event loop and the network but no window
// system.
QTEST_GUILESS_MAIN(ApiClientServiceTest)
#include "ApiClientServiceTest.moc"
