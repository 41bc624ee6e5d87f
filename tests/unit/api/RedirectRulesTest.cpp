// Where each kind of request may be redirected: requests with a token, a password or a file
// stay on their origin; plain picture and download requests only reach permitted addresses.

#include "core/AppSettings.h"
#include "data/api/ApiClient.h"
#include "data/api/GuardedNetworkAccessManager.h"
#include "data/api/TokenSource.h"
#include "data/auth/TokenRefresher.h"
#include "support/LoopbackHttpServer.h"
#include "support/TaskWait.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace pivra;
using namespace pivra::test;

namespace {

// Gives out one fixed token and answers a refresh with false at once, so a test never waits for
// new tokens.
class SecretTokens : public TokenSource
{
public:
    QString accessToken() const override { return QStringLiteral("secret-access"); }
    QCoro::Task<bool> refreshTokens() override { co_return false; }
};

// The target goes into the Location header in encoded form. The status matters to a client that
// follows: 307 and 308 require the same method and body to be sent again, so tests with a password
// or refresh token pass those instead of the default 302.
RawResponse redirectTo(const QUrl &target, int status = 302)
{
    return {.status = status, .headers = {{"Location", target.toEncoded()}}};
}

RawResponse ok(const QByteArray &body = "{}")
{
    return {.status = 200, .headers = {{"Content-Type", "application/json"}}, .body = body};
}

} // namespace

class RedirectRulesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LoopbackHttpServer> service;
    std::unique_ptr<LoopbackHttpServer> elsewhere; // another origin: another port of this machine

    // Asks the second server what arrived, so a request that leaked counts even if the client
    // reported an error for it.
    bool reachedElsewhere() const { return !elsewhere->requests().isEmpty(); }

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row. Each row thus gets servers
    // with empty request logs, and settings changed by the row before it are put back to the local
    // service.
    void init()
    {
        service = std::make_unique<LoopbackHttpServer>();
        elsewhere = std::make_unique<LoopbackHttpServer>();
        QVERIFY(service->listen());
        QVERIFY(elsewhere->listen());
        elsewhere->setHandler([](const RawRequest &) { return ok(); });
        // The program is configured for a service on this machine, as under the stand-in.
        AppSettings settings = AppSettings::defaults();
        settings.apiBaseUrl = service->url(QStringLiteral("/api/v5/"));
        AppSettings::setCurrent(settings);
    }

    // A remote service cannot point the program at servers on the user's own machine.
    void loopbackAddressesOnlyServeALoopbackService_data()
    {
        QTest::addColumn<QString>("serviceAddress");
        QTest::addColumn<bool>("served");
        QTest::newRow("service on this machine") << QString() << true;
        QTest::newRow("remote service") << QStringLiteral("https://api.example.com/api/v5/")
                                        << false;
    }
    // An empty address in the row keeps the local service that init() configured; its port is
    // known only at run time, so it cannot be written into the table.
    void loopbackAddressesOnlyServeALoopbackService()
    {
        QFETCH(QString, serviceAddress);
        QFETCH(bool, served);
        if (!serviceAddress.isEmpty()) {
            AppSettings settings = AppSettings::current();
            settings.apiBaseUrl = QUrl(serviceAddress);
            AppSettings::setCurrent(settings);
        }
        // The same loopback address is tested twice: here against the rule itself, and below
        // through a real request, so the rule and the network manager cannot drift apart
        // unnoticed.
        QCOMPARE(isAllowedContentUrl(elsewhere->url(QStringLiteral("/a.jpg"))), served);
        QVERIFY(isAllowedContentUrl(QUrl(QStringLiteral("https://cdn.example.com/a.jpg"))));

        GuardedNetworkAccessManager network;
        // The caller owns the reply. Declared after the manager, it is destroyed before it.
        std::unique_ptr<QNetworkReply> reply(
            network.get(QNetworkRequest(elsewhere->url(QStringLiteral("/a.jpg")))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        // A refused request may be finished before the spy is attached. The signal would then be
        // missed and the wait would run out, so the state is checked first.
        QVERIFY(reply->isFinished() || finished.wait(5000));
        QCOMPARE(reply->error() == QNetworkReply::NoError, served);
        QCOMPARE(reachedElsewhere(), served);
    }

    void theApiFollowsRedirectsOnlyWithinItsOrigin()
    {
        // One redirect stays on the origin and one leaves it for another port, which is enough to
        // make it a different origin although the host is the same.
        service->setHandler([this](const RawRequest &request) -> std::optional<RawResponse> {
            if (request.path == "/api/moved/")
                return redirectTo(service->url(QStringLiteral("/api/here/")));
            if (request.path == "/api/away/")
                return redirectTo(elsewhere->url(QStringLiteral("/collect")), 307);
            return ok(R"({"result": true})");
        });
        SecretTokens tokens;
        ApiClient client(service->url(QStringLiteral("/api/")));
        client.setTokenSource(&tokens);

        const HttpReply moved = waitForTask(client.get(QStringLiteral("moved/")));
        QCOMPARE(moved.status, 200);
        // The last path the service saw shows that the redirect was really followed; the 200 alone
        // would not tell which address answered.
        QCOMPARE(service->requests().last().path, QByteArray("/api/here/"));

        // Following this 307 would post the password again, body and all, to the other server.
        const HttpReply away = waitForTask(client.post(
            QStringLiteral("away/"), QJsonObject{{QStringLiteral("password"), QStringLiteral("pw")}}));
        QCOMPARE(away.status, 307); // answered as it came, not followed
        QVERIFY(!reachedElsewhere());
    }

    void theRefreshTokenNeverLeavesTheOrigin()
    {
        service->setHandler([this](const RawRequest &) -> std::optional<RawResponse> {
            // A 308 repeats the POST body, so a client that followed it would hand the refresh
            // token to the other port.
            return redirectTo(elsewhere->url(QStringLiteral("/user/token/refresh/")), 308);
        });
        TokenRefresher refresher(service->url(QStringLiteral("/api/")));
        QVERIFY(!waitForTask(refresher.refresh(QStringLiteral("secret-refresh"))));
        // Exactly one request: the refused redirect ends the refresh without another attempt at
        // the service.
        QCOMPARE(service->requests().size(), 1);
        QVERIFY(!reachedElsewhere());
    }

    void plainRequestsReachOnlyPermittedAddresses_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("followed");
        QTest::newRow("this machine") << QString() << true;
        // TEST-NET: had the redirect been followed, the request would hang until its time-out.
        QTest::newRow("http off the machine") << QStringLiteral("http://192.0.2.1/a.jpg") << false;
        QTest::newRow("a local file") << QStringLiteral("file:///etc/hostname") << false;
    }

    void plainRequestsReachOnlyPermittedAddresses()
    {
        QFETCH(QString, target);
        QFETCH(bool, followed);
        // The empty target stands for the second local server, whose address exists only after
        // init(). The handler captures the resulting URL by value.
        const QUrl next = target.isEmpty() ? elsewhere->url(QStringLiteral("/a.jpg")) : QUrl(target);
        service->setHandler([next](const RawRequest &) { return redirectTo(next); });

        GuardedNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(service->url(QStringLiteral("/a.jpg")))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(reply->error() == QNetworkReply::NoError, followed);
        QCOMPARE(reachedElsewhere(), followed);
        // The caller of a refused redirect gets an error and no content, so nothing can be
        // mistaken for a picture.
        if (!followed)
            QVERIFY(reply->readAll().isEmpty());
    }

    void plainRequestsRefuseForbiddenAddressesOutright()
    {
        GuardedNetworkAccessManager network;
        // QNetworkAccessManager can normally serve file: and data: addresses without any network,
        // so an error for them shows that the guard stepped in. The http address is off the
        // machine and would need a connection.
        for (const QString &address : {QStringLiteral("file:///etc/hostname"), QStringLiteral("http://192.0.2.1/a.jpg"),
                                       QStringLiteral("data:text/plain,hello")}) {
            std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(address))));
            QSignalSpy finished(reply.get(), &QNetworkReply::finished);
            // The refusal may come at once or through the event loop; both are accepted. The
            // address is printed on failure because all three share this loop.
            QVERIFY2(reply->isFinished() || finished.wait(2000), qPrintable(address));
            QVERIFY2(reply->error() != QNetworkReply::NoError, qPrintable(address));
            QVERIFY2(reply->readAll().isEmpty(), qPrintable(address));
        }
    }
};

QTEST_MAIN(RedirectRulesTest)
#include "RedirectRulesTest.moc"
