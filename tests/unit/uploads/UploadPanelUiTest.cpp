// The floating upload progress panel, drawn from the upload service's state.

#include "UploadTestSupport.h"
#include "app/uploads/UploadPanelState.h"
#include "core/Registry.h"
#include "data/api/ApiClient.h"
#include "data/projects/ProjectRepository.h"
#include "services/uploads/DbController.h"
#include "services/uploads/GalleryUploadService.h"
#include "support/QuickItems.h"
#include "support/TaskWait.h"

#include <QQmlApplicationEngine>
#include <QRegularExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Refers to the module's plugin class so that a statically linked plugin is kept in the program;
// the "import Pivra" in the QML below relies on it.
Q_IMPORT_QML_PLUGIN(PivraPlugin)

using namespace pivra;
using namespace pivra::test;

// Both tests share the folder, the server and the dropConnections flag, and each uses its own
// queue folder inside the shared one. Each registers an upload service, drives it through the real
// panel in a real window, and clears the registry before its local database and notifier go away.
class UploadPanelUiTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Accepts requests and never answers them, so a run stays on its first file.
    QTcpServer silentServer;
    // The server owns these sockets; the list only keeps them reachable so that a test can abort
    // them later.
    QList<QTcpSocket *> held;
    bool dropConnections = false;

    // Looks an item up by its objectName and gives null when there is none, so a renamed item in
    // the QML breaks the tests here.
    template <class T = QQuickItem> T *find(QQuickWindow *window, const char *name) const
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // No port is given, so the system picks a free one; the tests read it back with
        // serverPort() to build their base address.
        QVERIFY(silentServer.listen(QHostAddress::LocalHost));
        connect(&silentServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = silentServer.nextPendingConnection()) {
                // Read for each new connection, so a test can change the server's behaviour in the
                // middle of a run. Connections already held are not affected and have to be
                // aborted separately.
                if (dropConnections)
                    socket->abort();
                else
                    held << socket;
            }
        });
    }

    // A failed check leaves a test before its own clear, so the registry is emptied here once
    // more.
    void cleanupTestCase() { ServiceRegistry::instance().clear(); }

    void thePanelFollowsTheRunAndPausesIt()
    {
        ApiClient client(
            QUrl(QStringLiteral("http://127.0.0.1:%1/api/v5/").arg(silentServer.serverPort())));
        DbController db(dir.filePath(QStringLiteral("queue")));
        QVERIFY(db.initDatabase());
        RecordingNotifier notifier;
        // The QML below is given no service, so the panel has to pick up this registered one by
        // itself. It is registered before the window is loaded.
        auto *service = ServiceRegistry::instance().put(
            std::make_unique<GalleryUploadService>(
                std::make_unique<ProjectRepository>(std::make_unique<ApiProjectProvider>(&client)),
                &db, &notifier),
            QString::fromLatin1(GalleryUploadService::tag));
        service->setWorkingFolder(dir.filePath(QStringLiteral("copies")));

        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.loadData(
            "import QtQuick\nimport Pivra\n"
            "Window { width: 1200; height: 720; visible: true; UploadProgressPanel {} }");
        // QML that fails to load leaves no root object, so this must hold before first() is
        // called.
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *panel = find(window, "uploadProgressPanel");
        QVERIFY(panel);
        QVERIFY(!panel->isVisible());

        // The first name is long on purpose: it has to overflow its label for the truncation check
        // below.
        const QStringList paths{dir.filePath(QStringLiteral("first-picture-with-a-long-name.jpg")),
                                dir.filePath(QStringLiteral("b.jpg"))};
        for (const QString &path : paths)
            QVERIFY(writeJpeg(path));
        // The run is not awaited yet. It moves on while the QTRY checks below spin the event loop,
        // then stays on the first file because the server never answers, so the panel can be
        // inspected at rest.
        auto run = service->uploadFiles(paths, QStringLiteral("g"), false);

        QTRY_VERIFY(panel->isVisible());
        QTRY_COMPARE(find(window, "uploadPanelStatus")->property("text").toString(),
                     QStringLiteral("Uploading (0/2)"));
        auto *name = find(window, "uploadPanelFileName");
        QCOMPARE(name->property("text").toString(),
                 QStringLiteral("first-picture-with-a-long-name.jpg"));
        QVERIFY(name->property("truncated").toBool()); // cut with an ellipsis
        QVERIFY(!find(window, "uploadPanelPreparing")->isVisible());
        QCOMPARE(find(window, "uploadPanelBarFill")->width(), 0.0);
        // 20 from the right and bottom edges, at most 250 wide.
        QVERIFY(panel->width() <= 250);
        // The panel's bottom right corner in window coordinates. In a window of 1200 by 720 it
        // must be at (1180, 700).
        const QPointF corner = panel->mapToScene(QPointF(panel->width(), panel->height()));
        QCOMPARE(corner, QPointF(window->width() - 20, window->height() - 20));

        // The close button pauses: the file in hand is still going, so the panel stays.
        QQuickItem *close = find(window, "uploadPanelClose");
        QTest::mouseClick(
            window, Qt::LeftButton, Qt::NoModifier,
            close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint());
        QTRY_VERIFY(service->isCancelled());
        QVERIFY(!service->isUploading());
        QCOMPARE(notifier.messagesTitled(QStringLiteral("Cancelled")),
                 QStringList{QStringLiteral("Upload operation cancelled")});
        QVERIFY(panel->isVisible());

        // The request in hand fails (and so does the network layer's own repetition of it); the
        // paused run does not wait for the connection: it ends and the panel goes.
        dropConnections = true;
        // The flag is set before the sockets are aborted, since a repeated request would otherwise
        // be accepted and held, leaving the run with no answer again.
        for (QTcpSocket *socket : std::as_const(held))
            socket->abort();
        waitForTask(std::move(run));
        QVERIFY(!service->isWaitingForConnection());
        QTRY_VERIFY(!panel->isVisible());
        // Neither file was confirmed by the server, so both must still be queued for a later run.
        QCOMPARE(db.getAllPendingUploads(QStringLiteral("g")).size(), 2);
        // The service holds pointers to the local db and notifier, so it has to be gone before
        // they are destroyed at the end of the test.
        ServiceRegistry::instance().clear();
        QVERIFY(!UploadPanelState::instance()->shown());
    }

    // No answer at all: the panel counts down to the next try and offers "Try now" and
    // "Pause", each pressed as a user presses it.
    void whileWaitingThePanelOffersTryNowAndPause()
    {
        dropConnections = true;
        ApiClient client(
            QUrl(QStringLiteral("http://127.0.0.1:%1/api/v5/").arg(silentServer.serverPort())));
        DbController db(dir.filePath(QStringLiteral("queue-waiting")));
        QVERIFY(db.initDatabase());
        RecordingNotifier notifier;
        auto *service = ServiceRegistry::instance().put(
            std::make_unique<GalleryUploadService>(
                std::make_unique<ProjectRepository>(std::make_unique<ApiProjectProvider>(&client)),
                &db, &notifier),
            QString::fromLatin1(GalleryUploadService::tag));
        // A full minute keeps the run waiting while the panel is inspected, and makes it certain
        // below that the button, not the timer, ended the wait.
        service->setRetryDelays({std::chrono::minutes(1), std::chrono::minutes(1)});

        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.loadData(
            "import QtQuick\nimport Pivra\n"
            "Window { width: 1200; height: 720; visible: true; color: \"white\"; "
            "UploadProgressPanel {} }");
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(window));

        const QString path = dir.filePath(QStringLiteral("venue.jpg"));
        QVERIFY(writeJpeg(path));
        auto run = service->uploadFiles({path}, QStringLiteral("g"), false);
        QTRY_VERIFY_WITH_TIMEOUT(service->isWaitingForConnection(), 20000);
        QTRY_COMPARE(textOf(window, QStringLiteral("uploadPanelFileName")),
                     QStringLiteral("Waiting for the connection"));
        // The seconds pattern accepts 0 to 69, so the check holds wherever the countdown from 60
        // has got to.
        QVERIFY(textOf(window, QStringLiteral("uploadPanelStatus"))
                    .contains(QRegularExpression(QStringLiteral("^Next try in [1-6]?[0-9] s \\(0/1\\)$"))));
        // Waits for the second button, after which the first one can be looked up without another
        // wait.
        QTRY_VERIFY(findVisible(window, QStringLiteral("uploadPanelAction1")));
        QQuickItem *tryNow = findVisible(window, QStringLiteral("uploadPanelAction0"));
        QVERIFY(tryNow);
        QCOMPARE(tryNow->property("text").toString(), QStringLiteral("Try now"));
        QCOMPARE(textOf(window, QStringLiteral("uploadPanelAction1")), QStringLiteral("Pause"));
        saveShot(window, QStringLiteral("upload-panel-waiting"));

        // "Pause" ends the run; the file stays queued.
        click(findVisible(window, QStringLiteral("uploadPanelAction1")));
        waitForTask(std::move(run));
        QVERIFY(service->isCancelled());
        QVERIFY(!service->isWaitingForConnection());
        QCOMPARE(db.getAllPendingUploads(QStringLiteral("g")).size(), 1);

        // "Try now" ends the wait at once, long before its minute.
        auto again = service->resumeUploads(QStringLiteral("g"));
        QTRY_VERIFY_WITH_TIMEOUT(findVisible(window, QStringLiteral("uploadPanelAction0")), 20000);
        // Created only after the panel shows the wait, so the first signal it records is the end
        // of that wait and not its beginning.
        QSignalSpy waiting(service, &GalleryUploadService::waitingForConnectionChanged);
        click(findVisible(window, QStringLiteral("uploadPanelAction0")));
        // Only the first signal is judged: the server still drops connections, so the run may well
        // start waiting again. The limit of 10 seconds is far below the minute's delay.
        QTRY_VERIFY_WITH_TIMEOUT(!waiting.isEmpty() && !waiting.first().first().toBool(), 10000);
        service->cancelUpload();
        // The limit is longer than the one-minute retry delay.
        waitForTask(std::move(again), std::chrono::seconds(90));
        ServiceRegistry::instance().clear();
    }
};

// The test opens a window, so it needs the full GUI application object.
QTEST_MAIN(UploadPanelUiTest)
#include "UploadPanelUiTest.moc"
