// One window per user: a later launch hands its files to the running instance, which hears
// only its own user and survives malformed requests; opened files reach the gallery that
// listens, or become a notice.

#include "app/startup/SingleInstance.h"
#include "app/startup/FileOpenRequests.h"
#include "core/UserNotifier.h"

#include <QFile>
#include <QFuture>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

#include <unistd.h>

using namespace pivra;
using Role = SingleInstance::Role;

// Lets the decode test carry this type in a data column and fetch it back with QFETCH.
Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {

// Keeps the titles of notices and snackbars in one list, in the order shown, so a test can count
// what the user would have seen.
struct NoticeLog : UserNotifier
{
    QStringList titles;
    void showNotice(const QString &title, const QString &, Kind) override { titles << title; }
    void showSnackbar(const QString &, const QString &title) override { titles << title; }
    void closeSnackbar() override {}
    void showOverlay(const QString &) override {}
    void dismissOverlay() override {}
};

// A later launch runs in a process of its own and blocks while it hands over, so here it runs
// on a worker thread while the test's event loop serves the running instance.
QFuture<Role> launchLater(const QString &folder, const QStringList &paths)
{
    // The arguments are captured by value because this function returns while the worker may not
    // have started yet.
    return QtConcurrent::run([folder, paths] {
        SingleInstance later(folder);
        return later.start(paths);
    });
}

// Sends raw bytes as a peer and reports whether the running instance answered at all.
QFuture<bool> sendRaw(const QString &socketPath, const QByteArray &bytes)
{
    return QtConcurrent::run([socketPath, bytes] {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (!socket.waitForConnected(2000))
            return false;
        socket.write(bytes);
        socket.waitForBytesWritten(2000);
        // The wait ends with the first bytes, a closed connection or the time limit. The answer
        // therefore rests on the bytes received, and false covers both a dropped connection and
        // silence.
        socket.waitForReadyRead(3000);
        return socket.bytesAvailable() > 0;
    });
}

} // namespace

class SingleInstanceTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;

    // The worker's answer, once the test's event loop has served it.
    template <typename T> static std::optional<T> resultOf(QFuture<T> future)
    {
        // Waiting this way keeps the event loop turning, which the running instance needs to
        // answer the worker. Calling result() straight away would block this thread while the
        // worker waits for it. After 15 seconds the empty optional makes the caller's comparison
        // fail instead of hanging.
        if (!QTest::qWaitFor([&future] { return future.isFinished(); }, 15000))
            return std::nullopt;
        return future.result();
    }

private Q_SLOTS:
    void init()
    {
        // A new folder for each test keeps the lock and socket of one from being met by the next.
        // Instances find each other by being given the same folder.
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    void laterLaunchHandsItsFilesOver()
    {
        SingleInstance running(dir->path());
        QCOMPARE(running.start({}), Role::Primary);
        QSignalSpy activated(&running, &SingleInstance::activationRequested);

        // Requests that come while the window is still being built wait for it.
        const QStringList photos{QStringLiteral("/photos/day one/a.jpg"),
                                 QString::fromUtf8("/photos/\xC3\xA9t\xC3\xA9\nb.jpg")};
        // The space, the accents and above all the line feed in these paths must arrive unchanged,
        // so a path cannot end at a line break on the way.
        QCOMPARE(resultOf(launchLater(dir->path(), photos)), std::optional(Role::HandedOver));
        // The later launch has already been told that its files were taken, although no signal has
        // gone out yet. Accepting a request and delivering it are separate steps.
        QCOMPARE(activated.count(), 0);
        running.startDelivering();
        // The held request is emitted within startDelivering() itself, since no event loop runs
        // between that call and this check.
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).toStringList(), photos);

        // A launch without files only asks for the window.
        QCOMPARE(resultOf(launchLater(dir->path(), {})), std::optional(Role::HandedOver));
        QCOMPARE(activated.count(), 2);
        // An empty list still raises the signal; receivers must take it as a wish to show the
        // window.
        QCOMPARE(activated.at(1).at(0).toStringList(), QStringList());
    }

    void instanceThatCrashedIsReplaced()
    {
        // Its lock names a process that has gone, and its socket file is still there.
        QProcess gone;
        gone.start(QStringLiteral("true"));
        QVERIFY(gone.waitForStarted());
        // The id has to be read while the process is known to QProcess as started, because it is
        // gone once the process has finished. Waiting for the end then makes sure the lock names a
        // process that no longer runs.
        const qint64 pid = gone.processId();
        QVERIFY(gone.waitForFinished());
        QFile lock(dir->filePath(QStringLiteral("pivra-studio.lock")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // The process id fills the first line and the program's name the second; the third stays
        // empty.
        lock.write(QByteArray::number(pid) + "\npivra-studio\n\n");
        lock.close();
        QFile leftover(dir->filePath(QStringLiteral("pivra-studio.socket")));
        // An ordinary file now occupies the socket's path, so the new instance must clear it
        // before it can listen there. The handover below proves that it does listen, beyond merely
        // calling itself primary.
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();

        SingleInstance running(dir->path());
        QCOMPARE(running.start({}), Role::Primary);
        running.startDelivering();
        QSignalSpy activated(&running, &SingleInstance::activationRequested);
        QCOMPARE(resultOf(launchLater(dir->path(), {QStringLiteral("/a.jpg")})),
                 std::optional(Role::HandedOver));
        QCOMPARE(activated.count(), 1);
    }

    void onlyPeersOfTheSameUserAreHeard()
    {
        SingleInstance running(dir->path());
        QCOMPARE(running.start({}), Role::Primary);
        running.startDelivering();
        QSignalSpy activated(&running, &SingleInstance::activationRequested);

        // Expecting the next user id turns this test's own process into a stranger, so no second
        // account is needed. The launch must learn that it went unanswered, and no signal may
        // follow.
        running.setExpectedPeerUser(uint(::geteuid()) + 1);
        QCOMPARE(resultOf(launchLater(dir->path(), {QStringLiteral("/a.jpg")})),
                 std::optional(Role::Unanswered));
        QCOMPARE(activated.count(), 0);

        // The same instance is used again, which shows that turning a peer away does not stop it
        // from serving the next.
        running.setExpectedPeerUser(uint(::geteuid()));
        QCOMPARE(resultOf(launchLater(dir->path(), {QStringLiteral("/a.jpg")})),
                 std::optional(Role::HandedOver));
        QCOMPARE(activated.count(), 1);
    }

    void malformedRequestsAreDroppedAndTheInstanceGoesOn()
    {
        SingleInstance running(dir->path());
        QCOMPARE(running.start({}), Role::Primary);
        running.startDelivering();
        QSignalSpy activated(&running, &SingleInstance::activationRequested);

        // This request is just the four-byte big-endian size, announcing maxRequestSize bytes with
        // no body after it.
        QByteArray oversized(4, '\0');
        qToBigEndian(quint32(SingleInstance::maxRequestSize), oversized.data());
        QByteArray wrongHeader(4, '\0');
        // The announced 6 matches the body exactly: four letters, a zero byte and a slash. The
        // size is therefore right, and it is the content that must be rejected.
        qToBigEndian(quint32(6), wrongHeader.data());
        wrongHeader += QByteArray("open\0/", 6);
        for (const QByteArray &bytes : {oversized, wrongHeader})
            QCOMPARE(resultOf(sendRaw(running.socketPath(), bytes)), std::optional(false));
        QCOMPARE(activated.count(), 0);

        QCOMPARE(resultOf(launchLater(dir->path(), {QStringLiteral("/b.jpg")})),
                 std::optional(Role::HandedOver));
        QCOMPARE(activated.count(), 1);
    }

    void requestsDecodeOnlyWhenWhole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::optional<QStringList>>("expected");
        // The second path goes in as /b/../c.jpg and is expected back as /c.jpg, so paths are also
        // tidied on the way.
        const QByteArray whole =
            encodeOpenRequest({QStringLiteral("/a.jpg"), QStringLiteral("/b/../c.jpg")});
        QTest::newRow("whole") << whole
                               << std::optional(QStringList{QStringLiteral("/a.jpg"),
                                                            QStringLiteral("/c.jpg")});
        // The announced size must match the bytes exactly; one byte less or one more makes the
        // whole request invalid.
        QTest::newRow("cut short") << whole.chopped(1) << std::optional<QStringList>();
        QTest::newRow("too long") << whole + 'x' << std::optional<QStringList>();
        QTest::newRow("size only") << whole.left(4) << std::optional<QStringList>();
        // A request without files is valid and gives an empty list, which callers must tell apart
        // from the empty optional of a broken request.
        QTest::newRow("no files") << encodeOpenRequest({}) << std::optional(QStringList());
        QByteArray relative = encodeOpenRequest({QStringLiteral("/x")});
        // The replacement is two bytes long like the original, so the size in front stays right.
        // What is tested is a whole request whose one path is relative: the path is dropped and
        // the request still counts.
        relative.replace("/x", "x.");
        QTest::newRow("relative paths are left out") << relative << std::optional(QStringList());
    }
    void requestsDecodeOnlyWhenWhole()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(std::optional<QStringList>, expected);
        QCOMPARE(decodeOpenRequest(bytes), expected);
    }

    void launchArgumentsBecomeLocalPaths()
    {
        const QStringList arguments{QStringLiteral("a.jpg"),
                                    QStringLiteral("../shoot/b.jpg"),
                                    QStringLiteral("/abs/c.jpg"),
                                    QStringLiteral("file:///abs/d%20e.jpg"),
                                    QStringLiteral("https://example.com/f.jpg"),
                                    QString()};
        // Six arguments give four paths. From /home/me/photos, ../shoot/b.jpg leads to
        // /home/me/shoot/b.jpg, and %20 in the file URL becomes a space. The web address and the
        // empty argument are left out.
        QCOMPARE(FileOpenRequests::localPaths(arguments, QStringLiteral("/home/me/photos")),
                 (QStringList{QStringLiteral("/home/me/photos/a.jpg"),
                              QStringLiteral("/home/me/shoot/b.jpg"), QStringLiteral("/abs/c.jpg"),
                              QStringLiteral("/abs/d e.jpg")}));
    }

    void openedFilesGoToTheListenerOrBecomeANotice()
    {
        NoticeLog notices;
        FileOpenRequests requests(&notices);

        // No gallery open: a notice.
        requests.open({QStringLiteral("/a.jpg")});
        QCOMPARE(notices.titles, QStringList{FileOpenRequests::noGalleryTitle()});

        // With a gallery listening, they go there and nothing is shown.
        QStringList received;
        {
            // The object is the context of the connection, so its end at the closing brace also
            // disconnects the lambda. That is how a closed gallery is imitated.
            QObject gallery;
            connect(&requests, &FileOpenRequests::filesOpened, &gallery,
                    [&received](const QStringList &paths) { received << paths; });
            requests.open({QStringLiteral("/b.jpg"), QStringLiteral("/c.jpg")});
            QCOMPARE(received, (QStringList{QStringLiteral("/b.jpg"), QStringLiteral("/c.jpg")}));
            QCOMPARE(notices.titles.size(), 1);
        }

        // Once the gallery is closed, the notice again.
        requests.open({QStringLiteral("/d.jpg")});
        // Still the two earlier paths: whether someone listens is decided anew at each open(), not
        // remembered from the last one.
        QCOMPARE(received.size(), 2);
        QCOMPARE(notices.titles.size(), 2);
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
