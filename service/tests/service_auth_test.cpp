// Start-up contract, sign-in, tokens, profile and persistence of pivra-service.
#include "service_fixture.h"

// Drives pivra-service as a separate process over HTTP and checks its printed start-up lines,
// sign-in, token refresh and expiry, profile changes, restarts and command line. The slots run in
// declared order, and those that can share a process use the one started in initTestCase, each
// through a fresh ApiSession holding its own tokens. That process keeps what a test changes, such
// as the demo user's name. Tests that change the password, need other options or stop the service
// therefore start a process of their own.
class ServiceAuthTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the other slots and skips them when it fails, so they can rely on a
    // running service.
    void initTestCase() { QVERIFY(m_svc.start()); }

    void printsItsAddressesInOrder()
    {
        const QStringList lines = m_svc.lines();
        const QStringList keys{"base_url",         "probe_url",
                               "gallery_site_url", "ai_registration_url",
                               "dev_token",        "demo_email",
                               "demo_password"};
        // Seven keys plus the closing "ready" make eight lines. The size is compared first because
        // the loop below indexes lines by key.
        QCOMPARE(lines.size(), keys.size() + 1);
        for (int i = 0; i < keys.size(); ++i)
            QVERIFY2(lines[i].startsWith(keys[i] + ": "), qPrintable(lines[i]));
        QCOMPARE(lines.last(), QStringLiteral("ready"));
        QVERIFY(m_svc.base.toString().startsWith("http://127.0.0.1:"));
        QVERIFY(m_svc.base.toString().endsWith("/api/v5/"));
        // QUrl::port() gives -1 when the address names no port, so this also fails for a base
        // without one.
        QVERIFY(m_svc.base.port() > 0);
        QCOMPARE(m_svc.value("demo_email"), QStringLiteral("demo@pivra.test"));
        QCOMPARE(m_svc.value("dev_token").size(), 32); // a fresh random key of 16 bytes

        ApiSession api(m_svc);
        QCOMPARE(api.http.send("GET", QUrl(m_svc.value("probe_url"))).status, 200);
        // The client builds links below the two site roots; any path there lands on a page.
        for (const QString &root :
             {m_svc.value("gallery_site_url"), m_svc.value("ai_registration_url")}) {
            // The path is joined as plain text, so each printed root has to bring its own trailing
            // slash.
            const auto page = api.http.send("GET", QUrl(root + "gallery/some-project/"));
            QCOMPARE(page.status, 200);
            QVERIFY(page.contentType.startsWith("text/html"));
        }
    }

    void signInAnswersTokensAndTheUser()
    {
        ApiSession api(m_svc);
        const auto r = api.signIn("demo@pivra.test", m_svc.value("demo_password"));
        QCOMPARE(r.status, 200);
        const QJsonObject o = r.json();
        QVERIFY(!o.contains("result")); // a bare record, not the envelope
        QVERIFY(o.value("access").isString() && !o.value("access").toString().isEmpty());
        // Two different tokens, so neither can be passed off as the other by a mix-up in the
        // answer.
        QVERIFY(o.value("refresh").isString() && o.value("refresh") != o.value("access"));
        const QJsonObject user = o.value("user").toObject();
        QCOMPARE(user.value("email").toString(), QStringLiteral("demo@pivra.test"));
        QVERIFY(user.value("id").isString());
        QVERIFY(user.value("name").isString());
        const QJsonObject business = user.value("business").toObject();
        QVERIFY(business.value("id").isString());
        QVERIFY(business.value("member_count").isDouble());
        // The logo is an absolute link on the service's own origin, which a client can load
        // without building it from the base address.
        QVERIFY(business.value("logo").toString().startsWith(m_svc.origin));
        // E-mail addresses are matched without regard to case.
        QCOMPARE(api.signIn("Demo@Pivra.TEST", m_svc.value("demo_password")).status, 200);
    }

    // Each row runs signInFailures once. Wrong credentials and unreadable requests both expect
    // 400, which keeps them apart from the 401 that a bad token gets.
    void signInFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("wrong password")
            << QByteArray("{\"email\":\"demo@pivra.test\",\"password\":\"wrong-password\"}") << 400;
        QTest::newRow("unknown address")
            << QByteArray("{\"email\":\"nobody@pivra.test\",\"password\":\"PivraDemo#2025\"}")
            << 400;
        QTest::newRow("missing password") << QByteArray("{\"email\":\"demo@pivra.test\"}") << 400;
        // A number is refused for its JSON type and is not converted to text.
        QTest::newRow("number as password")
            << QByteArray("{\"email\":\"demo@pivra.test\",\"password\":12345678}") << 400;
        QTest::newRow("malformed json") << QByteArray("{\"email\":\"demo@pivra.test\",") << 400;
        QTest::newRow("array body") << QByteArray("[\"demo@pivra.test\"]") << 400;
    }
    void signInFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        ApiSession api(m_svc);
        // The body goes out as raw bytes, since the malformed and array rows could not be
        // expressed as a JSON object.
        const auto r = api.raw("POST", "user/login/", body);
        VERIFY_ERROR(r, status);
        QVERIFY(!r.json().contains("access"));
    }

    void requestsWithoutAValidTokenAre401()
    {
        ApiSession api(m_svc);
        // This session has not signed in, so it has no token to offer. The next two requests send
        // an unknown one, to two different routes.
        VERIFY_ERROR(api.get("user/profile/"), 401);
        api.access = "not-a-token";
        VERIFY_ERROR(api.get("user/profile/"), 401);
        VERIFY_ERROR(api.get("events/?offset=0&limit=9"), 401);
    }

    // A refresh answers a new pair and spends the old refresh token. The session's own fields
    // still hold the first pair after the direct post, which is what lets old and new be compared.
    void refreshRotatesAndAUsedTokenStopsWorking()
    {
        ApiSession api(m_svc);
        QVERIFY(api.signInAs());
        const QString firstRefresh = api.refresh;
        const auto r = api.post("user/token/refresh/", {{"refresh", firstRefresh}});
        QCOMPARE(r.status, 200);
        const QString access = r.json().value("access").toString(),
                      refresh = r.json().value("refresh").toString();
        QVERIFY(!access.isEmpty() && access != api.access);
        QVERIFY(!refresh.isEmpty() && refresh != firstRefresh);
        QCOMPARE(r.json().value("user").toObject().value("email").toString(),
                 QStringLiteral("demo@pivra.test"));

        // The spent token and an empty one both get 401, so a client can treat either as a
        // signed-out session.
        VERIFY_ERROR(api.post("user/token/refresh/", {{"refresh", firstRefresh}}), 401);
        VERIFY_ERROR(api.post("user/token/refresh/", {{"refresh", ""}}), 401);
        api.access = access;
        QCOMPARE(api.get("user/profile/").status, 200);
        // The successor still works after the spent token was tried again: that attempt does not
        // revoke the newer pair.
        QCOMPARE(api.post("user/token/refresh/", {{"refresh", refresh}}).status, 200);
    }

    void expiredAccessTokensAre401UntilRefreshed()
    {
        ApiSession api(m_svc);
        QVERIFY(api.signInAs());
        QCOMPARE(api.get("user/profile/").status, 200);
        // Ends the access tokens at once instead of waiting out their lifetime. The refresh token
        // must survive this, or the exchange below would fail.
        QCOMPARE(api.dev("POST", "tokens/expire").status, 200);
        VERIFY_ERROR(api.get("user/profile/"), 401);
        const auto r = api.post("user/token/refresh/", {{"refresh", api.refresh}});
        QCOMPARE(r.status, 200);
        api.access = r.json().value("access").toString();
        QCOMPARE(api.get("user/profile/").status, 200);
    }

    void accessTokenLifetimeIsConfigurable()
    {
        ServiceProcess shortLived;
        QVERIFY(shortLived.start({"--access-ttl", "1s", "--refresh-ttl", "1h"}));
        ApiSession api(shortLived);
        QVERIFY(api.signInAs());
        // Polls until the one-second token runs out. There is no check for a 200 first, as a slow
        // machine could reach it after the expiry.
        QTRY_COMPARE_WITH_TIMEOUT(api.get("user/profile/").status, 401, 20000);
        // The refresh token has an hour, so it outlives the access token and still buys a new
        // pair.
        QCOMPARE(api.post("user/token/refresh/", {{"refresh", api.refresh}}).status, 200);
    }

    void profileReadAndNameChange()
    {
        ApiSession api(m_svc);
        QVERIFY(api.signInAs());
        const auto r = api.get("user/profile/");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json().value("result").toBool(), true);
        QCOMPARE(r.data().toObject().value("email").toString(), QStringLiteral("demo@pivra.test"));

        const auto changed = api.patch("user/profile/", {{"name", "Aarav M."}});
        QCOMPARE(changed.status, 200);
        QCOMPARE(changed.data().toObject().value("name").toString(), QStringLiteral("Aarav M."));
        QCOMPARE(api.get("user/profile/").data().toObject().value("name").toString(),
                 QStringLiteral("Aarav M."));

        // An empty name, a number and a missing key are each refused, and the read after them
        // shows that the stored name stayed as it was.
        VERIFY_ERROR(api.patch("user/profile/", {{"name", ""}}), 400);
        VERIFY_ERROR(api.patch("user/profile/", {{"name", 42}}), 400);
        VERIFY_ERROR(api.patch("user/profile/", {}), 400);
        QCOMPARE(api.get("user/profile/").data().toObject().value("name").toString(),
                 QStringLiteral("Aarav M."));
    }

    void passwordChangeAnswersAnOutcomeUnderData()
    {
        // A process of its own, because a changed password would break the sign-in of tests that
        // use the shared one.
        ServiceProcess own;
        QVERIFY(own.start());
        ApiSession api(own);
        QVERIFY(api.signInAs());
        // Two refusals, one for the wrong old password and one for a new password of five
        // characters. Had either taken effect, the valid change below would fail on its old
        // password.
        VERIFY_ERROR(api.post("user/password/change/", {{"old_password", "not-the-password"},
                                                        {"new_password", "NewSecret123"}}),
                     400);
        VERIFY_ERROR(
            api.post("user/password/change/",
                     {{"old_password", own.value("demo_password")}, {"new_password", "short"}}),
            400);

        const auto r =
            api.post("user/password/change/", {{"old_password", own.value("demo_password")},
                                               {"new_password", "NewSecret123"}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json().value("result").toBool(), true);
        // The outcome sits inside the envelope, so "result" appears twice: once at the top level
        // and once under data.
        const QJsonObject outcome = r.data().toObject();
        QCOMPARE(outcome.value("result").toBool(), true);
        QVERIFY(outcome.value("message").isString());

        QCOMPARE(api.signIn("demo@pivra.test", own.value("demo_password")).status, 400);
        QCOMPARE(api.signIn("demo@pivra.test", "NewSecret123").status, 200);
    }

    void dataSurvivesARestartAndIsNotSeededTwice()
    {
        ServiceProcess first;
        QVERIFY(first.start());
        const QString dir = first.dataDir();
        ApiSession api(first);
        QVERIFY(api.signInAs());
        const QString token = api.access;
        QCOMPARE(api.patch("user/profile/", {{"name", "Kept Name"}}).status, 200);
        const QString businessId = api.stateId("business_id");
        // The first process has to end before the second opens the same data directory.
        first.stop();

        ServiceProcess second;
        QElapsedTimer warm;
        warm.start();
        QVERIFY(second.start({}, dir));
        // The time is logged for information and not compared with a limit.
        qInfo() << "warm start to ready:" << warm.elapsed() << "ms";
        ApiSession again(second);
        again.access = token; // tokens are kept too
        const auto profile = again.get("user/profile/");
        QCOMPARE(profile.status, 200);
        QCOMPARE(profile.data().toObject().value("name").toString(), QStringLiteral("Kept Name"));
        // The seed's 20 projects are still 20; seeding again on top of the kept data would show
        // here or in the business id.
        QCOMPARE(again.get("events/?offset=0&limit=9").json().value("count").toInt(), 20);
        QCOMPARE(again.stateId("business_id"), businessId);
    }

    void devEndpointsNeedTheFlag()
    {
        ServiceProcess plain;
        QVERIFY(plain.start({}));
        ApiSession api(plain);
        QCOMPARE(api.dev("GET", "state").status, 200);
        plain.stop();
        // Without --dev the same paths do not exist.
        QTemporaryDir dir;
        QProcess p;
        // Started by hand because the fixture enables the developer endpoints by itself: the start
        // above passed no options and still answered them.
        p.start(qEnvironmentVariable("PIVRA_SERVICE_BIN"), {"--port", "0", "--data", dir.path()});
        QVERIFY(p.waitForStarted(30000));
        QByteArray out;
        // The expression is evaluated again on each try, so the output is appended to out. A
        // "ready" split over two reads is still found.
        QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).contains("ready\n"), 30000);
        QVERIFY(!out.contains("demo_email"));
        const QString base = QString::fromUtf8(out.split('\n').first()).section(' ', 1);
        const QString origin = QUrl(base).adjusted(QUrl::RemovePath).toString();
        Http http;
        QCOMPARE(http.send("GET", QUrl(origin + "/dev/state")).status, 404);
        QCOMPARE(http.send("POST", QUrl(origin + "/dev/reset")).status, 404);
        p.terminate();
        QVERIFY(p.waitForFinished(30000));
        // A requested stop has to end as a normal exit with code 0, not as a crash.
        QCOMPARE(p.exitCode(), 0);
    }

    void refusesBadCommandLines_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no port") << QStringList{"--data", "/tmp/x"};
        QTest::newRow("bad duration")
            << QStringList{"--port", "0", "--data", "/tmp/x", "--access-ttl", "soon"};
        QTest::newRow("unknown seed")
            << QStringList{"--port", "0", "--data", "/tmp/x", "--seed", "big"};
    }
    void refusesBadCommandLines()
    {
        QFETCH(QStringList, args);
        QProcess p;
        p.start(qEnvironmentVariable("PIVRA_SERVICE_BIN"), args);
        // The process must give up by itself; one that accepted the arguments and began serving
        // would run into this timeout.
        QVERIFY(p.waitForFinished(30000));
        QVERIFY(p.exitCode() != 0);
        QVERIFY(!p.readAllStandardError().isEmpty());
    }

private:
    ServiceProcess m_svc;
};

// Runs under a QCoreApplication, which supplies the event loop for network and processes without
// needing a display.
QTEST_GUILESS_MAIN(ServiceAuthTest)
#include "service_auth_test.moc"
