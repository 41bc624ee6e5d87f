/*
 * Checks which answers make ReachabilityProbe call an address reachable, and that a failed probe
 * gives a reason. initTestCase() starts one loopback server whose handler chooses the answer from
 * the request path alone, so a case picks its outcome by the path it probes. A table-driven test
 * covers redirects and final statuses; the others cover silence, a closed port and a plain http
 * address on another host. The cases build their own probes and block in waitForTask() until the
 * result is there.
 */
#include "services/connectivity/ReachabilityProbe.h"
#include "support/LoopbackHttpServer.h"
#include "support/TaskWait.h"

#include <QTcpServer>
#include <QTest>

using namespace pivra;
using namespace std::chrono_literals;

// The reachability probe against a loopback server that redirects, refuses or stays silent.
class ProbeTest : public QObject
{
    Q_OBJECT

    test::LoopbackHttpServer server;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(server.listen());
        server.setHandler(
            [this](const test::RawRequest &request) -> std::optional<test::RawResponse> {
                const QByteArray path = request.path;
                if (path == "/ok")
                    return test::RawResponse{204, {}, {}};
                if (path == "/forbidden")
                    return test::RawResponse{403, {}, "no"};
                if (path == "/silent")
                    return std::nullopt;
                if (path.startsWith("/hop/")) { // /hop/N redirects N times, then answers 200
                    // The five characters of "/hop/" are cut off: /hop/2 gives 2 and points to
                    // /hop/1, then to /hop/0, which answers 200.
                    const int left = path.mid(5).toInt();
                    if (left == 0)
                        return test::RawResponse{200, {}, "ok"};
                    return test::RawResponse{
                        302, {{"Location", "/hop/" + QByteArray::number(left - 1)}}, {}};
                }
                if (path == "/to-forbidden")
                    return test::RawResponse{302, {{"Location", "/forbidden"}}, {}};
                return test::RawResponse{404, {}, {}};
            });
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("a success status") << "/ok" << true;
        QTest::newRow("302 leading to 200") << "/hop/1" << true;
        QTest::newRow("five redirects") << "/hop/5" << true;
        // One redirect more than the row above, so the two rows pin the limit: five are followed,
        // a sixth is not.
        QTest::newRow("six redirects") << "/hop/6" << false;
        QTest::newRow("final 403") << "/to-forbidden" << false;
        QTest::newRow("404") << "/missing" << false;
    }

    void outcomes()
    {
        QFETCH(QString, path);
        QFETCH(bool, reachable);
        ReachabilityProbe probe(server.url(path));
        const ProbeResult result = test::waitForTask(probe.probe());
        QCOMPARE(result.reachable, reachable);
        QCOMPARE(result.failure.isEmpty(), reachable);
    }

    void aSilentServerCountsAsUnreachableAfterTheTimeOut()
    {
        // 300 ms is the probe's own limit; the 10 s below only bound the test's wait.
        ReachabilityProbe probe(server.url(QStringLiteral("/silent")), 300ms);
        const ProbeResult result = test::waitForTask(probe.probe(), 10s);
        QVERIFY(!result.reachable);
        QVERIFY(!result.failure.isEmpty());
    }

    void aRefusedConnectionCountsAsUnreachable()
    {
        // Port 0 lets the system pick a free port; closing the listener again leaves a port where
        // nothing accepts the connection.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        ReachabilityProbe probe(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
        const ProbeResult result = test::waitForTask(probe.probe());
        QVERIFY(!result.reachable);
        QVERIFY(result.failure.startsWith(QStringLiteral("connection error")));
    }

    void aPlainHttpAddressOffThisMachineIsNotProbed()
    {
        ReachabilityProbe probe(QUrl(QStringLiteral("http://example.com/")));
        const ProbeResult result = test::waitForTask(probe.probe());
        QVERIFY(!result.reachable);
        // The reason is checked as well, because a failed connection would also count as
        // unreachable.
        QVERIFY(result.failure.contains(QStringLiteral("not https")));
    }
};

QTEST_GUILESS_MAIN(ProbeTest)
#include "ProbeTest.moc"
