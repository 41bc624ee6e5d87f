/*
 * Exercises coroutines that await a network reply, a timer and a worker thread, then what happens
 * to errors and deleted owners when nobody awaits the result. The helpers in the anonymous
 * namespace supply the work. test::waitForTask runs a task to its end and passes on its value or
 * exception, while the outcome of fireAndForget shows only through the ErrorScope handler or a
 * side effect. Timers and sockets need a running event loop, so each test drives one through
 * waitForTask or a QTRY macro.
 */
#include "core/Async.h"
#include "core/Error.h"
#include "core/ErrorScope.h"
#include "support/TaskWait.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QtConcurrent>

using namespace pivra;
using namespace std::chrono_literals;

namespace {

// Answers every connection with one fixed HTTP reply.
class TinyHttpServer : public QTcpServer
{
public:
    explicit TinyHttpServer(QByteArray body)
        : m_body(std::move(body))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                                  + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
                    // Pending bytes are still written before the socket closes, so the reply is
                    // not cut short.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

private:
    QByteArray m_body;
};

// The URL is taken by value so that the coroutine frame keeps its own copy while suspended; the
// manager is only pointed to and must outlive the task.
QCoro::Task<QByteArray> fetch(QNetworkAccessManager *manager, QUrl url)
{
    QNetworkReply *reply = manager->get(QNetworkRequest(url));
    co_await reply;
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    co_return body;
}

QCoro::Task<int> sumOnWorker(int a, int b)
{
    const int result = co_await QtConcurrent::run([a, b] {
        QThread::msleep(20);
        return a + b;
    });
    co_return result;
}

QCoro::Task<int> failsAfterATimer()
{
    // Waiting first means the throw happens after the caller has regained control, so the error
    // can reach it only through the task.
    co_await QCoro::sleepFor(10ms);
    throw Error(QStringLiteral("the service said no"));
}

// A screen's controller: it may be deleted while one of its coroutines waits.
class GuardedOwner : public QObject
{
public:
    int touched = 0;

    QCoro::Task<> work()
    {
        // Taken before the wait and kept in the coroutine frame, so it can still be read after the
        // owner is gone, when it has turned null.
        QPointer<GuardedOwner> self(this);
        co_await delay(50ms);
        if (!self) {
            s_resumedAfterDeath = true; // members are gone; only statics may be touched
            co_return;
        }
        ++touched;
    }
    static inline bool s_resumedAfterDeath = false;
};

} // namespace

class AsyncTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void awaitsANetworkReply()
    {
        TinyHttpServer server("hello from loopback");
        // Port 0 lets the system choose a free port, which serverPort then reports.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QNetworkAccessManager manager;
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
        QCOMPARE(test::waitForTask(fetch(&manager, url)), QByteArray("hello from loopback"));
    }

    void awaitsATimer()
    {
        QElapsedTimer clock;
        clock.start();
        test::waitForTask(delay(30ms));
        // The bound lies 5 ms under the delay to leave room for a timer that fires slightly early.
        QVERIFY(clock.elapsed() >= 25);
    }

    void awaitsAFutureFromAWorkerThread()
    {
        QCOMPARE(test::waitForTask(sumOnWorker(2, 40)), 42);
    }

    void testWaitRethrowsInsteadOfHanging()
    {
        bool caught = false;
        try {
            test::waitForTask(failsAfterATimer(), 5s);
        } catch (const Error &e) {
            caught = e.message() == QStringLiteral("the service said no");
        }
        QVERIFY(caught);
    }

    void fireAndForgetReportsEscapingErrorsWithTheirStack()
    {
        QString reportedText, reportedTrace;
        auto previous = ErrorScope::setHandler([&](const QString &text, const QString &trace) {
            reportedText = text;
            reportedTrace = trace;
        });
        fireAndForget(failsAfterATimer(), "upload");
        QTRY_VERIFY_WITH_TIMEOUT(!reportedText.isEmpty(), 5000);
        ErrorScope::setHandler(previous);
        QCOMPARE(reportedText, QStringLiteral("upload: the service said no"));
        QVERIFY(reportedTrace.contains(QStringLiteral("#0")));
    }

    void aGuardStopsACoroutineWhoseOwnerWasDeleted()
    {
        auto *alive = new GuardedOwner;
        auto *doomed = new GuardedOwner;
        fireAndForget(alive->work());
        fireAndForget(doomed->work());
        // Both coroutines have already run up to their delay, so this deletes an owner in the
        // middle of its wait.
        delete doomed;
        QTRY_COMPARE_WITH_TIMEOUT(alive->touched, 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(GuardedOwner::s_resumedAfterDeath, 5000);
        delete alive;
    }
};

QTEST_GUILESS_MAIN(AsyncTest)
#include "AsyncTest.moc"
