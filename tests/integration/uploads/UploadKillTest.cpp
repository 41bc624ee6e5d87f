// A command-line upload killed with SIGKILL at a random moment, then resumed by a new process:
// the gallery must end up with every file exactly once, and no copy may be left behind.

#include "UploadServiceFixture.h"
#include "UploadTestSupport.h"
#include "data/api/ApiClient.h"
#include "data/projects/ProjectRepository.h"
#include "services/uploads/DbController.h"
#include "services/uploads/GalleryUploadService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace pivra;
using namespace pivra::test;

namespace {

constexpr int fileCount = 40;
// Camera-sized files, whose down-scaled copies take a while to make.
constexpr int largeFileCount = 6;
// The run of the "pivra" commands.
constexpr int commandFileCount = 100;

// How an upload is started and resumed: the older tool's name and options, or the commands.
enum class Front
{
    OldTool,  // pivra-upload --gallery ID [--resume] FILES...
    Commands, // pivra upload ID FILES..., then pivra resume ID
};

} // namespace

class UploadKillTest : public QObject
{
    Q_OBJECT

    UploadServiceFixture fixture;
    QTemporaryDir files;
    QStringList paths;
    QStringList names;
    QStringList largePaths;
    QStringList largeNames;
    QRandomGenerator random;

    QProcessEnvironment environment(const QString &home) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The queue lives in <documents>/PivraStudio of this home.
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
        env.insert(QStringLiteral("PIVRA_API_BASE_URL"), fixture.service.baseUrl().toString());
        env.insert(QStringLiteral("PIVRA_ACCESS_TOKEN"), fixture.access);
        env.insert(QStringLiteral("PIVRA_REFRESH_TOKEN"), fixture.refresh);
        return env;
    }

    void startUpload(QProcess &process, const QString &home, const QString &gallery, bool resume,
                     const QStringList &files, Front front) const
    {
        QStringList arguments;
        if (front == Front::OldTool) {
            arguments << QStringLiteral("--gallery") << gallery;
            if (resume)
                arguments << QStringLiteral("--resume");
            arguments << files;
        } else if (resume) {
            arguments << QStringLiteral("resume") << gallery;
        } else {
            arguments << QStringLiteral("upload") << gallery << files;
        }
        process.setProcessEnvironment(environment(home));
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(
            qEnvironmentVariable(front == Front::OldTool ? "PIVRA_UPLOAD_BIN" : "PIVRA_BIN"),
            arguments);
    }

    // What the app's gallery screen offers to resume from the queue the command left: the
    // gallery's pending records, read by the app's upload service.
    static QStringList pendingShownByTheApp(const QString &home, const QString &gallery)
    {
        DbController queue(home + QStringLiteral("/Documents/PivraStudio"));
        if (!queue.initDatabase())
            return {QStringLiteral("queue does not open")};
        ApiClient client(QUrl(QStringLiteral("http://127.0.0.1:1/api/v5/")));
        RecordingNotifier notifier;
        GalleryUploadService service(
            std::make_unique<ProjectRepository>(std::make_unique<ApiProjectProvider>(&client)),
            &queue, &notifier);
        service.loadPendingUploadsForGallery(gallery);
        QStringList names;
        for (const DbPendingUploads &record : service.pendingUploads())
            names << record.fileNameText();
        names.sort();
        return names;
    }

    // Kills an upload of `files` at the moment `killAt` picks (it gets the process, its output
    // so far and its home folder), resumes it in a new process, and checks the gallery and the
    // service's upload log.
    void killAndResume(const std::function<void(QProcess &, QByteArray &, const QString &)> &killAt,
                       const QStringList &files, const QStringList &fileNames,
                       Front front = Front::OldTool)
    {
        QTemporaryDir home;
        const QString gallery =
            fixture.createGallery(QStringLiteral("kill %1").arg(QTest::currentDataTag()));
        QVERIFY(!gallery.isEmpty());

        QProcess first;
        startUpload(first, home.path(), gallery, false, files, front);
        QVERIFY2(first.waitForStarted(), qPrintable(first.errorString()));
        QByteArray output;
        killAt(first, output, home.path());
        if (first.state() != QProcess::NotRunning) {
            first.kill(); // SIGKILL
            QVERIFY(first.waitForFinished(10000));
            QCOMPARE(first.exitStatus(), QProcess::CrashExit);
        }
        output += first.readAllStandardOutput();
        const int sentBeforeKill = int(output.count("uploading"));
        qInfo("killed after %d files had started", sentBeforeKill);

        QProcess second;
        if (front == Front::Commands) {
            // Every file was recorded before the first went out; those not confirmed are what
            // the app would offer to resume.
            const QStringList shown = pendingShownByTheApp(home.path(), gallery);
            QVERIFY(!shown.isEmpty());
            QStringList confirmed = fixture.uploadLog(gallery, QStringLiteral("verified")).keys();
            QStringList expectedShown = fileNames;
            for (const QString &name : confirmed)
                expectedShown.removeOne(name);
            expectedShown.sort();
            // A file confirmed just before the kill may still be recorded as pending.
            QVERIFY2(shown.size() - expectedShown.size() <= 1 &&
                         std::all_of(expectedShown.cbegin(), expectedShown.cend(),
                                     [&shown](const QString &n) { return shown.contains(n); }),
                     qPrintable(shown.join(u' ')));
        }
        startUpload(second, home.path(), gallery, true, files, front);
        QVERIFY(second.waitForStarted());
        QVERIFY(second.waitForFinished(60000));
        const QByteArray resumed = second.readAllStandardOutput();
        QVERIFY2(second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0,
                 (resumed + second.readAllStandardError()).constData());

        QMap<QString, int> expected;
        for (const QString &name : fileNames)
            expected[name] = 1;
        QCOMPARE(fixture.galleryNameCounts(gallery), expected);
        QCOMPARE(fixture.uploadLog(gallery, QStringLiteral("verified")), expected);
        // At most the one file that was on the wire at the kill went out twice.
        const auto puts = fixture.uploadLog(gallery, QStringLiteral("puts"));
        int sentTwice = 0;
        for (auto it = puts.cbegin(); it != puts.cend(); ++it) {
            QVERIFY2(it.value() <= 2, qPrintable(it.key()));
            sentTwice += it.value() == 2 ? 1 : 0;
        }
        QVERIFY(sentTwice <= 1);

        // Nothing is left pending in the queue. (A file confirmed just before the kill, but not
        // yet marked, was refused as already present on resume and its record removed.)
        DbController queue(home.path() + QStringLiteral("/Documents/PivraStudio"));
        QVERIFY(queue.initDatabase());
        QVERIFY(queue.getAllPendingUploads(gallery).isEmpty());
        QVERIFY(queue.getAllUploads(gallery).size() >= fileNames.size() - 1);
        // Copies the killed run was making or sending were removed by the next start.
        const QDir copies(home.path() + QStringLiteral("/Documents/PivraStudio/uploading"));
        const QStringList left = copies.entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariable("PIVRA_UPLOAD_BIN").isEmpty(),
                 "PIVRA_UPLOAD_BIN is not set");
        QVERIFY2(!qEnvironmentVariable("PIVRA_BIN").isEmpty(), "PIVRA_BIN is not set");
        QVERIFY(fixture.start());
        const quint32 seed = qEnvironmentVariableIsSet("PIVRA_KILL_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("PIVRA_KILL_SEED"))
                                 : QRandomGenerator::global()->generate();
        random.seed(seed);
        qInfo("kill moments drawn with PIVRA_KILL_SEED=%u", seed);
        for (int i = 1; i <= fileCount; ++i) {
            const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
            paths << files.filePath(name);
            names << name;
            QVERIFY(writeJpeg(paths.last(), 640, 480, QColor(i * 5, 100, 200)));
        }
        for (int i = 1; i <= largeFileCount; ++i) {
            const QString name = QStringLiteral("DSC_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
            largePaths << files.filePath(name);
            largeNames << name;
            QVERIFY(writeJpeg(largePaths.last(), 4000, 3000, QColor(i * 30, 80, 160)));
        }
    }

    void killedMidRunThenResumed_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // Each run is killed while a file of its range is under way, at a random point of it.
        QTest::newRow("early") << 1 << 10;
        QTest::newRow("middle") << 11 << 28;
        QTest::newRow("late") << 29 << fileCount;
    }

    void killedMidRunThenResumed()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        const int target = from + int(random.bounded(to - from + 1));
        const int extraMs = int(random.bounded(60));
        qInfo("killing while file %d is under way, %d ms after it started", target, extraMs);
        killAndResume(
            [&](QProcess &process, QByteArray &output, const QString &) {
                const QByteArray marker =
                    QStringLiteral("[%1/%2] uploading").arg(target).arg(fileCount).toUtf8();
                QVERIFY(QTest::qWaitFor(
                    [&] {
                        output += process.readAllStandardOutput();
                        return output.contains(marker) || process.state() == QProcess::NotRunning;
                    },
                    60000));
                QTest::qWait(extraMs);
            },
            paths, names);
    }

    void killedAtAnyMomentThenResumed()
    {
        // Anywhere from start-up through recording into the first uploads.
        const int afterMs = int(random.bounded(400));
        qInfo("killing %d ms after the start", afterMs);
        killAndResume(
            [&](QProcess &process, QByteArray &output, const QString &) {
                QElapsedTimer clock;
                clock.start();
                QVERIFY(QTest::qWaitFor(
                    [&] {
                        output += process.readAllStandardOutput();
                        return clock.elapsed() >= afterMs ||
                               process.state() == QProcess::NotRunning;
                    },
                    10000));
            },
            paths, names);
    }

    void pivraUploadKilledThenResumed()
    {
        QTemporaryDir many;
        QStringList manyPaths;
        QStringList manyNames;
        for (int i = 1; i <= commandFileCount; ++i) {
            const QString name = QStringLiteral("CMD_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
            manyPaths << many.filePath(name);
            manyNames << name;
            QVERIFY(writeJpeg(manyPaths.last(), 320, 240, QColor(i * 2, 120, 60)));
        }
        const int target = 2 + int(random.bounded(commandFileCount - 10));
        qInfo("killing pivra upload while file %d is under way", target);
        killAndResume(
            [&](QProcess &process, QByteArray &output, const QString &) {
                const QByteArray marker =
                    QStringLiteral("[%1/%2] uploading").arg(target).arg(commandFileCount).toUtf8();
                QVERIFY(QTest::qWaitFor(
                    [&] {
                        output += process.readAllStandardOutput();
                        return output.contains(marker) || process.state() == QProcess::NotRunning;
                    },
                    60000));
                QVERIFY2(process.state() == QProcess::Running, "the upload ended before the kill");
            },
            manyPaths, manyNames, Front::Commands);
    }

    // "pivra watch" sends what lands in the folder until Ctrl+C (here SIGTERM, handled the same),
    // then ends cleanly and forgets the watch.
    void pivraWatchSendsWhatLandsUntilStopped()
    {
        QTemporaryDir home;
        QTemporaryDir folder;
        const QString gallery = fixture.createGallery(QStringLiteral("pivra watch"));
        QProcess watch;
        watch.setProcessEnvironment(environment(home.path()));
        watch.start(qEnvironmentVariable("PIVRA_BIN"),
                    {QStringLiteral("watch"), gallery, folder.path()});
        QVERIFY2(watch.waitForStarted(), qPrintable(watch.errorString()));
        QByteArray output;
        const auto waitFor = [&](const QByteArray &text) {
            return QTest::qWaitFor(
                [&] {
                    output += watch.readAllStandardOutput();
                    return output.contains(text) || watch.state() == QProcess::NotRunning;
                },
                30000);
        };
        QVERIFY(waitFor("Watching"));
        const QStringList landed{QStringLiteral("W_1.jpg"), QStringLiteral("W_2.jpg"),
                                 QStringLiteral("W_3.jpg")};
        for (const QString &name : landed)
            QVERIFY(writeJpeg(folder.filePath(name), 200, 150));
        for (const QString &name : landed)
            QVERIFY2(waitFor("sent " + name.toUtf8()), output.constData());

        watch.terminate();
        QVERIFY(watch.waitForFinished(30000));
        QVERIFY2(watch.exitStatus() == QProcess::NormalExit && watch.exitCode() == 0,
                 watch.readAllStandardError().constData());
        QMap<QString, int> expected;
        for (const QString &name : landed)
            expected[name] = 1;
        QCOMPARE(fixture.galleryNameCounts(gallery), expected);
        DbController queue(home.path() + QStringLiteral("/Documents/PivraStudio"));
        QVERIFY(queue.initDatabase());
        QVERIFY(queue.folderWatches().isEmpty());
    }

    void killedWhileTheNextCopyIsMadeThenResumed()
    {
        // Each file travels slowly enough that the next one's copy is made meanwhile.
        QVERIFY(fixture.fault({{QStringLiteral("path"), QStringLiteral("^/storage/uploads/")},
                               {QStringLiteral("delay_ms"), 300},
                               {QStringLiteral("count"), 1000}}));
        const auto clearFaults = qScopeGuard([this] { fixture.clearFaults(); });
        const int from = 1 + int(random.bounded(largeFileCount - 2));
        qInfo("killing while the copy after file %d is made", from);
        killAndResume(
            [&](QProcess &process, QByteArray &output, const QString &home) {
                const QByteArray marker =
                    QStringLiteral("[%1/%2] uploading").arg(from).arg(largeFileCount).toUtf8();
                const QDir copies(home + QStringLiteral("/Documents/PivraStudio/uploading"));
                // A finished copy (the file on its way) beside a half-written one (the next).
                QVERIFY2(QTest::qWaitFor(
                             [&] {
                                 output += process.readAllStandardOutput();
                                 if (process.state() == QProcess::NotRunning)
                                     return true;
                                 if (!output.contains(marker))
                                     return false;
                                 const QStringList files =
                                     copies.entryList(QDir::Files | QDir::Hidden);
                                 return !files.filter(QRegularExpression("\\.jpg$")).isEmpty() &&
                                        !files.filter(QRegularExpression("\\.part$")).isEmpty();
                             },
                             60000),
                         "no copy was seen being made");
                QVERIFY2(process.state() == QProcess::Running,
                         "the upload ended before a copy was seen being made");
            },
            largePaths, largeNames);
    }
};

QTEST_GUILESS_MAIN(UploadKillTest)
#include "UploadKillTest.moc"
