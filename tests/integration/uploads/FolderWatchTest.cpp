// Folder watches against the real stand-in service: files copied into a watched folder arrive in
// the gallery once each and only when complete; names the gallery holds, removed files, broken
// files and a folder that goes away; and a watching process killed and started again.

#include "UploadStack.h"
#include "app/auth/LoginController.h"
#include "core/Registry.h"
#include "services/uploads/FolderWatchService.h"
#include "support/TaskWait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <sys/stat.h>

using namespace pivra;
using namespace pivra::test;
using namespace std::chrono_literals;

namespace {

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Checks `condition` (a request to the service) twice a second until it holds or time is up.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(500);
    }
    return true;
}

QByteArray jpegBytes(int seed, int width = 96, int height = 64)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.jpg"));
    if (!writeJpeg(path, width, height, QColor((seed * 37) % 256, (seed * 11) % 256, 90)))
        return {};
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Writes files into a folder on the test's event loop, some at once and some in pieces with
// pauses between them, and keeps when each was written completely.
class FolderWriter : public QObject
{
public:
    struct Plan
    {
        QString path;
        QByteArray bytes;
        int startMs = 0;
        int pieces = 1;
        int gapMs = 0;
    };

    void add(Plan plan)
    {
        // Precise timers, and each piece scheduled by the one before it: coarse timers may fire
        // up to 5 % off, which reorders pieces, and a second piece that lands first is cut
        // away again by the first one (which creates the file).
        QTimer::singleShot(plan.startMs, Qt::PreciseTimer, this,
                           [this, plan] { writePiece(plan, 0); });
        ++planned;
    }
    bool done() const { return finishedAt.size() == planned; }

    QHash<QString, qint64> finishedAt;
    int planned = 0;

private:
    void writePiece(const Plan &plan, int piece)
    {
        const int pieces = std::max(1, plan.pieces);
        const qsizetype size = plan.bytes.size();
        const qsizetype from = size * piece / pieces;
        const qsizetype to = size * (piece + 1) / pieces;
        QFile file(plan.path);
        file.open(piece == 0 ? QIODevice::WriteOnly : QIODevice::Append);
        file.write(plan.bytes.mid(from, to - from));
        file.close();
        if (piece == pieces - 1) {
            finishedAt[plan.path] = now();
            return;
        }
        QTimer::singleShot(plan.gapMs, Qt::PreciseTimer, this,
                           [this, plan, piece] { writePiece(plan, piece + 1); });
    }
};

} // namespace

class FolderWatchTest : public QObject
{
    Q_OBJECT

    UploadServiceFixture fixture;

    // The client side with a watch service whose windows `timings` gives.
    struct Client
    {
        QTemporaryDir home;
        UploadStack stack;
        std::unique_ptr<FolderWatchService> watches;

        bool build(const UploadServiceFixture &fixture, FolderWatchTimings timings)
        {
            if (!stack.build(fixture, home.path()))
                return false;
            stack.service->setLinger(200ms);
            watches = std::make_unique<FolderWatchService>(
                stack.service.get(), stack.db.get(),
                std::make_unique<ProjectRepository>(
                    std::make_unique<ApiProjectProvider>(stack.client.get())),
                stack.notifier.get(), timings);
            return true;
        }
        // Stops the watches and lets the last run end before anything is destroyed.
        ~Client()
        {
            if (watches) {
                for (const QString &gallery : watches->watchedGalleries())
                    watches->stopWatching(gallery);
            }
            if (stack.service)
                QTest::qWaitFor([this] { return !stack.service->isRunActive(); }, 30000);
        }
    };

    static FolderWatchTimings quick()
    {
        FolderWatchTimings t;
        t.stableFor = 300ms;
        t.rescanInterval = 500ms;
        t.incompleteAfter = 3000ms;
        t.retryInterval = 1000ms;
        return t;
    }

    // The uploaded size of each file of the gallery (uploaded originals keep their bytes).
    QHash<QString, qint64> uploadedSizes(const QString &gallery) const
    {
        QHash<QString, qint64> sizes;
        for (const QJsonValue &v : fixture.galleryImages(gallery)) {
            const QJsonObject image = v.toObject();
            sizes[image.value(QStringLiteral("file_name")).toString()] =
                image.value(QStringLiteral("raw_image"))
                    .toObject()
                    .value(QStringLiteral("size"))
                    .toInteger(-1);
        }
        return sizes;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(fixture.start()); }

    // 200 files land one after another, every fifth written in five pieces; some pauses between
    // pieces are shorter than the stability window and some longer (there, only the decode
    // keeps the half-written file back). Each file arrives once, whole, and none is sent before
    // it was written completely.
    void everyFileArrivesOnceAndOnlyWhenComplete()
    {
        Client client;
        QVERIFY(client.build(fixture, quick()));
        const QString gallery = fixture.createGallery(QStringLiteral("watch 200"));
        QTemporaryDir folder;

        // A run may start a record before the watch has reported queueing it: start times are
        // kept by record and matched to files at the end.
        QHash<qint64, QString> pathOfRecord;
        QHash<qint64, qint64> startedAtRecord;
        connect(client.watches.get(), &FolderWatchService::fileQueued, this,
                [&](const QString &, const QString &path, qint64 id) { pathOfRecord[id] = path; });
        connect(client.stack.service.get(), &GalleryUploadService::uploadStarted, this,
                [&](qint64 id, const QString &) {
                    if (!startedAtRecord.contains(id))
                        startedAtRecord[id] = now();
                });
        QVERIFY(client.watches->startWatching(gallery, folder.path(), false, false));

        FolderWriter writer;
        QMap<QString, int> expected;
        QHash<QString, qint64> sizes;
        for (int i = 0; i < 200; ++i) {
            const QString name = QStringLiteral("EVT_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
            const QByteArray bytes = jpegBytes(i);
            QVERIFY(!bytes.isEmpty());
            const bool slow = i % 5 == 0;
            writer.add({folder.filePath(name), bytes, i * 40, slow ? 5 : 1,
                        slow ? (i % 10 == 0 ? 450 : 120) : 0});
            expected[name] = 1;
            sizes[name] = bytes.size();
        }
        QTRY_VERIFY_WITH_TIMEOUT(writer.done(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(client.watches->status(gallery)->sent, 200, 120000);
        QTRY_VERIFY_WITH_TIMEOUT(!client.stack.service->isRunActive(), 10000);

        QCOMPARE(fixture.galleryNameCounts(gallery), expected);
        QCOMPARE(fixture.uploadLog(gallery, QStringLiteral("verified")), expected);
        QCOMPARE(fixture.uploadLog(gallery, QStringLiteral("puts")), expected);
        const auto uploaded = uploadedSizes(gallery);
        for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
            QCOMPARE(uploaded.value(it.key()), it.value());
        QHash<QString, qint64> startedAt;
        for (auto it = startedAtRecord.cbegin(); it != startedAtRecord.cend(); ++it)
            startedAt[pathOfRecord.value(it.key())] = it.value();
        QCOMPARE(startedAt.size(), 200);
        QVERIFY(!startedAt.contains(QString()));
        for (auto it = startedAt.cbegin(); it != startedAt.cend(); ++it)
            QVERIFY2(it.value() >= writer.finishedAt.value(it.key()), qPrintable(it.key()));
        const auto status = client.watches->status(gallery);
        QVERIFY(status);
        QCOMPARE(status->sent, 200);
        QCOMPARE(status->waiting, 0);
    }

    // With the real two-second window: a file written in pieces 1.2 s apart is sent only after
    // it stayed unchanged for two seconds.
    void theTwoSecondWindowHoldsAFileBack()
    {
        Client client;
        QVERIFY(client.build(fixture, FolderWatchTimings()));
        const QString gallery = fixture.createGallery(QStringLiteral("watch window"));
        QTemporaryDir folder;
        qint64 started = 0;
        connect(client.stack.service.get(), &GalleryUploadService::uploadStarted, this,
                [&](qint64, const QString &) { started = started ? started : now(); });
        QVERIFY(client.watches->startWatching(gallery, folder.path(), false, false));

        FolderWriter writer;
        const QString path = folder.filePath(QStringLiteral("slow.jpg"));
        writer.add({path, jpegBytes(7, 400, 300), 0, 3, 1200});
        QSignalSpy sent(client.watches.get(), &FolderWatchService::fileSent);
        QVERIFY(sent.wait(15000));
        QVERIFY(started - writer.finishedAt.value(path) >= 2000);
        QCOMPARE(fixture.galleryNameCounts(gallery), once({QStringLiteral("slow.jpg")}));
    }

    // A file that stays broken is reported and not sent; once it is completed, it is sent.
    void aFileThatNeverCompletesIsReportedNotSent()
    {
        Client client;
        QVERIFY(client.build(fixture, quick()));
        const QString gallery = fixture.createGallery(QStringLiteral("watch broken"));
        QTemporaryDir folder;
        const QByteArray bytes = jpegBytes(3, 200, 150);
        const QString path = folder.filePath(QStringLiteral("cut.jpg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes.left(bytes.size() / 2));
        file.close();

        QSignalSpy failed(client.watches.get(), &FolderWatchService::fileFailed);
        QVERIFY(client.watches->startWatching(gallery, folder.path(), false, false));
        QVERIFY(failed.wait(10000));
        QCOMPARE(failed.first().at(1).toString(), QStringLiteral("cut.jpg"));
        QVERIFY(client.watches->status(gallery)->lines.last().startsWith(
            QStringLiteral("cut.jpg is not a complete JPEG picture")));
        QVERIFY(client.stack.db->getAllUploads(gallery).isEmpty());

        QVERIFY(file.open(QIODevice::Append));
        file.write(bytes.mid(bytes.size() / 2));
        file.close();
        QSignalSpy sent(client.watches.get(), &FolderWatchService::fileSent);
        QVERIFY(sent.wait(10000));
        QCOMPARE(fixture.galleryNameCounts(gallery), once({QStringLiteral("cut.jpg")}));
    }

    // Names the gallery holds are not queued again: silently for what was there at the start, with
    // a line for a new file (here in a sub-folder); a queued file removed before it was sent
    // leaves the queue with a line.
    void knownNamesAndRemovedFiles()
    {
        Client client;
        QVERIFY(client.build(fixture, quick()));
        const QString gallery = fixture.createGallery(QStringLiteral("watch names"));
        QTemporaryDir folder;
        QVERIFY(writeJpeg(folder.filePath(QStringLiteral("old.jpg"))));
        QVERIFY(waitForTask(client.stack.service->uploadFiles(
            {folder.filePath(QStringLiteral("old.jpg"))}, gallery, false)));
        QVERIFY(writeJpeg(folder.filePath(QStringLiteral("new.jpg"))));

        QVERIFY(client.watches->startWatching(gallery, folder.path(), true, false));
        QTRY_COMPARE_WITH_TIMEOUT(client.watches->status(gallery)->sent, 2, 10000);
        QVERIFY(client.watches->status(gallery)->lines.isEmpty());

        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub")));
        QVERIFY(writeJpeg(folder.filePath(QStringLiteral("sub/new.jpg")), 80, 60));
        QTRY_VERIFY_WITH_TIMEOUT(!client.watches->status(gallery)->lines.isEmpty(), 10000);
        QCOMPARE(client.watches->status(gallery)->lines.last(),
                 QStringLiteral("new.jpg is not queued: the gallery already holds a file of this "
                                "name."));

        // The service is slow to hand out addresses: the second file waits in the queue.
        QVERIFY(fixture.fault({{QStringLiteral("path"), QStringLiteral("events/images/upload")},
                               {QStringLiteral("delay_ms"), 1500},
                               {QStringLiteral("count"), 1}}));
        QSignalSpy queued(client.watches.get(), &FolderWatchService::fileQueued);
        QVERIFY(writeJpeg(folder.filePath(QStringLiteral("a.jpg"))));
        QVERIFY(writeJpeg(folder.filePath(QStringLiteral("b.jpg")), 70, 50));
        QTRY_COMPARE_WITH_TIMEOUT(queued.size(), 2, 10000);
        QVERIFY(QFile::remove(folder.filePath(QStringLiteral("b.jpg"))));
        QTRY_COMPARE_WITH_TIMEOUT(client.watches->status(gallery)->lines.last(),
                                  QStringLiteral("b.jpg was removed from the folder before it "
                                                 "was sent; it left the queue."),
                                  10000);
        QTRY_COMPARE_WITH_TIMEOUT(client.watches->status(gallery)->sent, 3, 10000);
        fixture.clearFaults();
        QCOMPARE(
            fixture.galleryNameCounts(gallery),
            once({QStringLiteral("old.jpg"), QStringLiteral("new.jpg"), QStringLiteral("a.jpg")}));
        QVERIFY(client.stack.db->getAllPendingUploads(gallery).isEmpty());
        QCOMPARE(client.watches->status(gallery)->waiting, 0);
    }

    // Only regular files are sent, and only in the state that was judged complete: a link
    // planted in the folder and a pipe are never sent; a queued file replaced before its turn
    // goes back to waiting and is sent as it is now, once.
    void theWatchSendsWhatItJudged()
    {
        Client client;
        QVERIFY(client.build(fixture, quick()));
        const QString gallery = fixture.createGallery(QStringLiteral("watch judged"));
        QTemporaryDir folder;
        QTemporaryDir elsewhere;
        QVERIFY(writeJpeg(elsewhere.filePath(QStringLiteral("private.jpg"))));
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("private.jpg")),
                            folder.filePath(QStringLiteral("link.jpg"))));
        QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("pipe.jpg"))), 0600),
                 0);

        // The service is slow to hand out addresses: the second file waits in the queue.
        QVERIFY(fixture.fault({{QStringLiteral("path"), QStringLiteral("events/images/upload")},
                               {QStringLiteral("delay_ms"), 1500},
                               {QStringLiteral("count"), 1}}));
        QSignalSpy queued(client.watches.get(), &FolderWatchService::fileQueued);
        QSignalSpy changed(client.stack.service.get(), &GalleryUploadService::fileChangedBeforeSend);
        QVERIFY(client.watches->startWatching(gallery, folder.path(), false, false));
        QVERIFY(writeJpeg(folder.filePath(QStringLiteral("a.jpg"))));
        QVERIFY(writeJpeg(folder.filePath(QStringLiteral("b.jpg")), 70, 50));
        QTRY_COMPARE_WITH_TIMEOUT(queued.size(), 2, 10000);

        // Replaced while it waits, as an editor saving over it does.
        const QByteArray replacement = jpegBytes(11, 300, 200);
        {
            QFile next(folder.filePath(QStringLiteral("b.jpg.tmp")));
            QVERIFY(next.open(QIODevice::WriteOnly));
            QCOMPARE(next.write(replacement), replacement.size());
        }
        QVERIFY(::rename(QFile::encodeName(folder.filePath(QStringLiteral("b.jpg.tmp"))),
                         QFile::encodeName(folder.filePath(QStringLiteral("b.jpg")))) == 0);

        QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(client.watches->status(gallery)->sent, 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!client.stack.service->isRunActive(), 10000);
        fixture.clearFaults();
        QVERIFY(client.watches->status(gallery)->lines.contains(
            QStringLiteral("b.jpg changed after it was found complete; it waits until it is "
                           "complete again.")));
        QCOMPARE(fixture.galleryNameCounts(gallery),
                 once({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
        QCOMPARE(uploadedSizes(gallery).value(QStringLiteral("b.jpg")), replacement.size());
        QCOMPARE(client.watches->status(gallery)->waiting, 0);
    }

    // A folder that goes away (card removed) pauses the watch with a notice; when it is back,
    // what landed in it meanwhile is sent. A stopped watch is forgotten.
    void aFolderThatGoesAwayPausesTheWatch()
    {
        Client client;
        QVERIFY(client.build(fixture, quick()));
        const QString gallery = fixture.createGallery(QStringLiteral("watch unplug"));
        QTemporaryDir parent;
        const QString card = parent.filePath(QStringLiteral("card"));
        const QString away = parent.filePath(QStringLiteral("away"));
        QVERIFY(QDir().mkdir(card));
        QVERIFY(writeJpeg(card + QStringLiteral("/one.jpg")));
        QSignalSpy paused(client.watches.get(), &FolderWatchService::pausedChanged);
        QVERIFY(client.watches->startWatching(gallery, card, false, false));
        QTRY_COMPARE_WITH_TIMEOUT(client.watches->status(gallery)->sent, 1, 10000);

        QVERIFY(QDir().rename(card, away));
        QVERIFY(paused.wait(5000));
        QCOMPARE(paused.last().at(1).toBool(), true);
        QVERIFY(client.watches->status(gallery)->paused);
        QVERIFY(client.stack.notifier->titles().contains(QStringLiteral("Watch Paused")));
        QVERIFY(writeJpeg(away + QStringLiteral("/two.jpg"), 90, 60));

        QVERIFY(QDir().rename(away, card));
        QVERIFY(paused.wait(5000));
        QCOMPARE(paused.last().at(1).toBool(), false);
        QTRY_COMPARE_WITH_TIMEOUT(client.watches->status(gallery)->sent, 2, 10000);
        QCOMPARE(fixture.galleryNameCounts(gallery),
                 once({QStringLiteral("one.jpg"), QStringLiteral("two.jpg")}));

        client.watches->stopWatching(gallery);
        QVERIFY(!client.watches->isWatching(gallery));
        QVERIFY(client.stack.db->folderWatches().isEmpty());
    }

    // Signing out stops every watch but forgets none: the next sign-in sends what arrived
    // meanwhile.
    void signingOutSuspendsTheWatchesUntilTheNextSignIn()
    {
        Client client;
        QVERIFY(client.build(fixture, quick()));
        const QString gallery = fixture.createGallery(QStringLiteral("watch sign-out"));
        QTemporaryDir folder;
        QVERIFY(client.watches->startWatching(gallery, folder.path(), false, false));
        QVERIFY(writeJpeg(folder.filePath(QStringLiteral("before.jpg"))));
        QTRY_COMPARE_WITH_TIMEOUT(client.watches->status(gallery)->sent, 1, 10000);

        client.watches->suspendAll();
        QVERIFY(!client.watches->isWatching(gallery));
        QCOMPARE(client.stack.db->folderWatches().size(), 1);
        QVERIFY(writeJpeg(folder.filePath(QStringLiteral("meanwhile.jpg")), 90, 60));

        client.watches->resumeSavedWatches();
        QVERIFY(client.watches->isWatching(gallery));
        QTRY_COMPARE_WITH_TIMEOUT(
            fixture.galleryNameCounts(gallery),
            once({QStringLiteral("before.jpg"), QStringLiteral("meanwhile.jpg")}), 15000);
    }

    // The sign-in screen forgets the sign-in as it opens (so does the log-out button, through
    // the same call): the app's watches stop there too, and stay remembered.
    void theSignInScreenSuspendsTheAppsWatches()
    {
        Client client;
        QVERIFY(client.build(fixture, quick()));
        const QString gallery = fixture.createGallery(QStringLiteral("watch sign-in screen"));
        QTemporaryDir folder;
        QVERIFY(client.watches->startWatching(gallery, folder.path(), false, false));
        // The app keeps its watch service in the registry, where the sign-in code finds it.
        const QString tag = QString::fromLatin1(FolderWatchService::tag);
        FolderWatchService *watches =
            ServiceRegistry::instance().put<FolderWatchService>(std::move(client.watches), tag);

        LoginController signInScreen;
        signInScreen.onInit();
        QVERIFY(!watches->isWatching(gallery));
        QCOMPARE(client.stack.db->folderWatches().size(), 1);
        ServiceRegistry::instance().remove<FolderWatchService>(tag);
    }

    // The watching process is killed while files still land; started again, it takes the
    // remembered watch up and sends what arrived meanwhile: each file exactly once.
    void aKilledWatchResumesAndSendsEachFileOnce()
    {
        const QString driver = qEnvironmentVariable("PIVRA_WATCH_DRIVER");
        QVERIFY2(!driver.isEmpty(), "PIVRA_WATCH_DRIVER is not set");
        const QString gallery = fixture.createGallery(QStringLiteral("watch kill"));
        QTemporaryDir home;
        QTemporaryDir folder;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
        env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
        env.insert(QStringLiteral("PIVRA_API_BASE_URL"), fixture.service.baseUrl().toString());
        env.insert(QStringLiteral("PIVRA_ACCESS_TOKEN"), fixture.access);
        env.insert(QStringLiteral("PIVRA_WATCH_STABLE_MS"), QStringLiteral("300"));
        env.insert(QStringLiteral("PIVRA_WATCH_RESCAN_MS"), QStringLiteral("500"));

        FolderWriter writer;
        QMap<QString, int> expected;
        for (int i = 0; i < 40; ++i) {
            const QString name = QStringLiteral("K_%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
            writer.add(
                {folder.filePath(name), jpegBytes(i, 320, 240), i * 100, i % 4 == 0 ? 3 : 1, 150});
            expected[name] = 1;
        }

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(driver, {gallery, folder.path()});
        QVERIFY2(first.waitForStarted(), qPrintable(first.errorString()));
        QByteArray output;
        QVERIFY(QTest::qWaitFor(
            [&] {
                output += first.readAllStandardOutput();
                return output.count("sent ") >= 10 || first.state() == QProcess::NotRunning;
            },
            30000));
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.exitStatus(), QProcess::CrashExit);
        QVERIFY2(output.count("sent ") >= 10, first.readAllStandardError().constData());

        QTRY_VERIFY_WITH_TIMEOUT(writer.done(), 30000);
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(driver, {QStringLiteral("--resume")});
        QVERIFY(second.waitForStarted());
        QVERIFY(waitFor([&] { return fixture.galleryNameCounts(gallery).size() == 40; }, 60000));
        // A moment more, in which a second copy of anything would show.
        QTest::qWait(1000);
        second.kill();
        second.waitForFinished(10000);

        QCOMPARE(fixture.galleryNameCounts(gallery), expected);
        QCOMPARE(fixture.uploadLog(gallery, QStringLiteral("verified")), expected);
    }
};

QTEST_GUILESS_MAIN(FolderWatchTest)
#include "FolderWatchTest.moc"
