// The upload queue's behaviour that needs no service: filtering, recording, the skipped-files
// report, the queue operations and the image converter.

#include "QueueFileFaults.h"
#include "UploadTestSupport.h"
#include "core/Registry.h"
#include "data/api/ApiClient.h"
#include "data/projects/ProjectRepository.h"
#include "services/uploads/DbController.h"
#include "services/uploads/GalleryUploadService.h"
#include "services/uploads/ImageConverter.h"
#include "support/TaskWait.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUuid>

using namespace pivra;
using namespace pivra::test;
using namespace std::chrono_literals;

namespace {

// Makes a file that exists but holds no picture, whatever its extension says. Named .jpg, it
// passes a check by name and fails only when it is decoded.
void touch(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("not an image");
}

} // namespace

// The fixture is rebuilt for each test and each data row, so no queue, notice or copied file
// carries over. The members own the objects, while the service works with plain pointers to the
// database and notifier and reaches the client through its project provider; these must outlive
// it.
class UploadServiceUnitTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<DbController> db;
    std::unique_ptr<RecordingNotifier> notifier;
    std::unique_ptr<GalleryUploadService> service;

    QString file(const QString &name) const { return dir->filePath(name); }

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        // Nothing listens here: a test that reached the network would fail loudly.
        client = std::make_unique<ApiClient>(QUrl(QStringLiteral("http://127.0.0.1:9/api/v5/")));
        // A queue inside the temporary folder, so each test starts with an empty one.
        db = std::make_unique<DbController>(dir->filePath(QStringLiteral("queue")));
        QVERIFY(db->initDatabase());
        notifier = std::make_unique<RecordingNotifier>();
        service = std::make_unique<GalleryUploadService>(
            std::make_unique<ProjectRepository>(std::make_unique<ApiProjectProvider>(client.get())),
            db.get(), notifier.get());
        service->setFinishPause(10ms);
        service->setWorkingFolder(dir->filePath(QStringLiteral("copies")));
    }

    void cleanup()
    {
        // The service goes first because it points to the objects below it. The folder goes last,
        // once the database that has its file in there has been destroyed.
        service.reset();
        notifier.reset();
        db.reset();
        client.reset();
        dir.reset();
    }

    void skippedFilesMessages_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("message");
        QTest::newRow("one") << QStringList{"a.png"}
                             << "The file is not a supported image type: a.png";
        QTest::newRow("two") << QStringList{"a.png", "b.gif"}
                             << "These 2 files are not supported image types: a.png, b.gif";
        // Five names are still listed in full; with seven, the first five are shown and the rest
        // become "and others...", while the count stays 7.
        QTest::newRow("five") << QStringList{"a", "b", "c", "d", "e"}
                              << "These 5 files are not supported image types: a, b, c, d, e";
        QTest::newRow("seven")
            << QStringList{"a.png", "b.png", "c.png", "d.png", "e.png", "f.png", "g.png"}
            << "These 7 files are not supported image types: a.png, b.png, c.png, d.png, e.png and "
               "others...";
    }

    void skippedFilesMessages()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, message);
        QCOMPARE(GalleryUploadService::skippedFilesMessage(names), message);
    }

    // Offers an unsupported type, a path that does not exist and a name without an extension. The
    // run must still go through its normal start and end, with nothing written to the queue.
    void aDropOfOnlyUnsupportedFilesRecordsNothing()
    {
        touch(file(QStringLiteral("a.png")));
        touch(file(QStringLiteral("notes")));
        QList<UploadProgress> progress;
        // Collects the steps as typed values, so that they can be compared by position below.
        connect(service.get(), &GalleryUploadService::uploadProgressChanged, this,
                [&](const UploadProgress &p) { progress.append(p); });
        QSignalSpy panel(service.get(), &GalleryUploadService::progressPanelShownChanged);

        const QStringList paths{file(QStringLiteral("a.png")), file(QStringLiteral("missing.jpg")),
                                file(QStringLiteral("notes"))};
        // The run counts as finished and answers true although nothing was sent.
        QVERIFY(waitForTask(service->uploadFiles(paths, QStringLiteral("g1"), true)));

        QVERIFY(db->getAllUploads(QStringLiteral("g1")).isEmpty());
        // The missing path counts in the preparation total but is neither recorded nor reported.
        QCOMPARE(progress.first(), UploadProgress(0, 3, 0, QStringLiteral("Preparing files..."),
                                                  QStringLiteral("Processing")));
        QCOMPARE(progress.at(1).fileName(), QStringLiteral("a.png"));
        // The missing file takes the second place but gets no step of its own. "notes" is third,
        // so two of three are behind it and the fraction is 2/3.
        QCOMPARE(progress.at(2), UploadProgress(2, 3, 2.0 / 3, QStringLiteral("notes"),
                                                QStringLiteral("Processing")));
        // The closing step drops the counts to 0 of 0 but reports a fraction of 1, so the fraction
        // cannot be worked out from the counts.
        QCOMPARE(progress.last(),
                 UploadProgress(0, 0, 1, QStringLiteral("Complete"), QStringLiteral("Finished")));
        // The order matters too: the result comes first and the skipped files are reported after
        // it.
        QCOMPARE(notifier->titles(), (QStringList{QStringLiteral("Upload Complete"),
                                                  QStringLiteral("Some files were skipped")}));
        QCOMPARE(notifier->notices.first().message,
                 QStringLiteral("Successfully uploaded 0 images"));
        QCOMPARE(notifier->notices.last().message,
                 QStringLiteral("These 2 files are not supported image types: a.png, notes"));
        // The panel came and went; the run is over.
        QCOMPARE(panel.size(), 2);
        QVERIFY(!service->progressPanelShown());
        QVERIFY(!service->isUploading());
        // The gallery stays set after the run has ended.
        QCOMPARE(service->currentGalleryId(), QStringLiteral("g1"));
    }

    // Even a run that had nothing to upload must announce its end, so that listeners waiting for
    // it are not left hanging.
    void theEndOfEveryRunIsAnnouncedOnceWithItsGallery()
    {
        QSignalSpy finished(service.get(), &GalleryUploadService::runFinished);
        touch(file(QStringLiteral("a.gif")));
        waitForTask(
            service->uploadFiles({file(QStringLiteral("a.gif"))}, QStringLiteral("g"), false));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toString(), QStringLiteral("g"));
    }

    void missingFilesStayQueuedAndAreNotResumed()
    {
        DbPendingUploads gone;
        gone.fileName = QStringLiteral("gone.jpg");
        // The file is never created; only its record exists.
        gone.filePath = file(QStringLiteral("gone.jpg"));
        gone.galleryId = QStringLiteral("g");
        db->insertPendingUpload(gone);

        service->loadPendingUploadsForGallery(QStringLiteral("g"));
        QCOMPARE(service->pendingUploads().size(), 1);
        // The record is flagged and still listed, so the user can see it and decide what to do
        // with it.
        QVERIFY(service->pendingUploads().first().fileMissing);
        QCOMPARE(service->pendingUploads().first().filePathText(), gone.filePathText());

        // Nothing can be sent, so no run starts and the answer is false. The notice explains why,
        // with the number of missing files.
        QVERIFY(!waitForTask(service->resumeUploads(QStringLiteral("g"))));
        QCOMPARE(notifier->notices.size(), 1);
        QCOMPARE(notifier->notices.first().title, QStringLiteral("No Pending Uploads"));
        QCOMPARE(notifier->notices.first().message,
                 QStringLiteral("There are no pending uploads to resume: 1 queued file is missing "
                                "and is sent once it can be found again"));
        QCOMPARE(db->getAllPendingUploads(QStringLiteral("g")).size(), 1); // still recorded
        QVERIFY(!service->isUploading());
        QCOMPARE(service->currentGalleryId(), QStringLiteral("g"));

        // The user can remove it.
        service->toggleSelection(service->pendingUploads().first());
        // Removing works on the records alone, so a file that is missing from the disk does not
        // stand in the way.
        service->deleteSelectedUploads();
        QVERIFY(db->getAllUploads(QStringLiteral("g")).isEmpty());
        QVERIFY(service->pendingUploads().isEmpty());
    }

    void pendingRecordsCanBeTickedAndRemoved()
    {
        QList<DbPendingUploads> records;
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg"}) {
            QVERIFY(writeJpeg(file(QString::fromLatin1(name))));
            DbPendingUploads r;
            r.fileName = QString::fromLatin1(name);
            r.filePath = file(QString::fromLatin1(name));
            r.galleryId = QStringLiteral("g");
            db->insertPendingUpload(r);
            // Added after the insert, so anything the insert sets on the record is part of the
            // later comparison with what the service loads.
            records << r;
        }
        // This record is stored like the others but has no file to show or send. It must stay out
        // of the list and still remain in the database.
        DbPendingUploads noPath;
        noPath.galleryId = QStringLiteral("g");
        db->insertPendingUpload(noPath);

        QSignalSpy pendingSpy(service.get(), &GalleryUploadService::pendingUploadsChanged);
        service->loadPendingUploadsForGallery(QStringLiteral("g"));
        QCOMPARE(service->pendingUploads(), records); // the record without a path is left out
        QCOMPARE(pendingSpy.size(), 1);

        service->toggleSelection(records[0]);
        service->toggleSelection(records[2]);
        service->toggleSelection(records[0]);
        service->toggleSelection(records[1]);
        // The ticks are a on, c on, a off, b on. That leaves c and b, in the order they were
        // ticked and not in the order of the list.
        QCOMPARE(service->selectedUploads(), (QList<DbPendingUploads>{records[2], records[1]}));
        // One change from loading and four from the ticks.
        QCOMPARE(pendingSpy.size(), 5); // every tick redraws the pending grid

        service->deleteSelectedUploads();
        QCOMPARE(service->pendingUploads(), QList<DbPendingUploads>{records[0]});
        QVERIFY(service->selectedUploads().isEmpty());
        // Four records were inserted and two removed.
        QCOMPARE(db->getAllPendingUploads(QStringLiteral("g")).size(),
                 2); // a.jpg and the one without a path
        QCOMPARE(notifier->notices.last().title, QStringLiteral("Deleted"));
        QCOMPARE(notifier->notices.last().message,
                 QStringLiteral("Removed 2 items from upload queue"));
    }

    void withoutAQueueNoRunStarts()
    {
        // A queue file written by a newer program.
        const QString folder = dir->filePath(QStringLiteral("newer"));
        {
            // The inner block destroys this controller before the raw connection below opens the
            // same file.
            DbController newer(folder);
            QVERIFY(newer.initDatabase());
        }
        {
            // The handle must be gone before removeDatabase is called, since Qt warns about a
            // connection that is still in use. The block around it sees to that.
            QSqlDatabase raw =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            raw.setDatabaseName(folder + QStringLiteral("/") +
                                QString::fromLatin1(DbController::fileName));
            QVERIFY(raw.open());
            QSqlQuery(raw).exec(QStringLiteral("PRAGMA user_version = 7"));
            raw.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        DbController unavailable(folder);
        // The controller must refuse a file with a higher version than its own instead of opening
        // it and writing to it.
        QVERIFY(!unavailable.initDatabase());
        GalleryUploadService blocked(
            std::make_unique<ProjectRepository>(std::make_unique<ApiProjectProvider>(client.get())),
            &unavailable, notifier.get());
        QSignalSpy started(&blocked, &GalleryUploadService::runStarted);
        // A valid picture, so that the unavailable queue is the only reason left for refusing the
        // run.
        QVERIFY(writeJpeg(file(QStringLiteral("a.jpg"))));
        QVERIFY(!waitForTask(
            blocked.uploadFiles({file(QStringLiteral("a.jpg"))}, QStringLiteral("g"), true)));
        QVERIFY(!waitForTask(blocked.resumeUploads(QStringLiteral("g"))));
        QCOMPARE(started.size(), 0);
        // One notice for each refused call, first for the upload and then for the resume.
        QCOMPARE(notifier->titles(), (QStringList{QStringLiteral("Upload Queue Unavailable"),
                                                  QStringLiteral("Upload Queue Unavailable")}));
        QVERIFY(notifier->notices.first().message.contains(QStringLiteral("newer version")));
    }

    // A queue file that cannot be written or read: nothing throws out of the service, every
    // message names the file, and what was recorded is still there afterwards.
    void aReadOnlyOrDamagedQueueFileIsReportedAndKept_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("read-only") << true;
        QTest::newRow("damaged") << false;
    }

    // Fills a queue, breaks it in one of two ways, runs the service's operations against it and
    // collects the notices. Afterwards it checks that the notices name the file and that the file
    // kept its contents.
    void aReadOnlyOrDamagedQueueFileIsReportedAndKept()
    {
        QFETCH(bool, readOnly);
        const QString folder = dir->filePath(QStringLiteral("broken"));
        DbPendingUploads kept;
        kept.fileName = QStringLiteral("kept.jpg");
        kept.filePath = file(QStringLiteral("kept.jpg"));
        kept.galleryId = QStringLiteral("g");
        // The picture exists, so the failures below come from the queue file and not from a
        // missing upload.
        QVERIFY(writeJpeg(*kept.filePath));
        QString path;
        {
            DbController writer(folder);
            QVERIFY(writer.initDatabase());
            for (int i = 0; i < 40; ++i) { // enough rows to fill pages beyond the first
                // A fresh copy for each row, so that nothing the insert may set on a record is
                // carried into the next one.
                DbPendingUploads r = kept;
                writer.insertPendingUpload(r);
            }
            // Remembered here because the controller is gone by the time the file is damaged and
            // the messages are checked.
            path = writer.databasePath();
        }
        QByteArray damaged;
        if (!readOnly) {
            QVERIFY(damagePages(path));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Read after the damage was done: this is the state that has to survive the service's
            // attempts.
            damaged = f.readAll();
        }

        QStringList messages;
        {
            // Empty in the damaged case. It is declared before the controller and the service, so
            // it is destroyed after them and the folder becomes writable again only when both are
            // gone.
            std::optional<ReadOnlyFolder> guard;
            if (readOnly) {
                guard.emplace(folder, dir->path());
                // Some environments ignore the permission bits. The test would then prove nothing,
                // so it is skipped; leaving the block still restores the permissions.
                if (!guard->holds())
                    QSKIP("this environment cannot make a folder read-only");
            }
            DbController broken(folder);
            // The result is left unchecked on purpose: damage behind the first page may not show
            // until records are read. What counts is how the calls below report it.
            broken.initDatabase();
            GalleryUploadService queue(std::make_unique<ProjectRepository>(
                                           std::make_unique<ApiProjectProvider>(client.get())),
                                       &broken, notifier.get());
            QSignalSpy started(&queue, &GalleryUploadService::runStarted);

            queue.loadPendingUploadsForGallery(QStringLiteral("g"));
            QVERIFY(!waitForTask(queue.uploadFiles({*kept.filePath}, QStringLiteral("g"), false)));
            QVERIFY(!waitForTask(queue.resumeUploads(QStringLiteral("g"))));
            // Deleting is a write too, so it must fail with a notice and leave the records in
            // place.
            queue.deleteUploads({kept});
            QVERIFY(!queue.isUploading());
            for (const auto &n : std::as_const(notifier->notices))
                messages << n.title + QStringLiteral(": ") + n.message;
        }
        // Without this check the loop below would pass when nothing had been reported at all.
        QVERIFY(!messages.isEmpty());
        for (const QString &message : std::as_const(messages))
            QVERIFY2(message.contains(path), qPrintable(message));

        if (readOnly) {
            // The guard is gone, so the file can be opened normally. All 40 rows must be there:
            // the delete removed none and the refused upload added none.
            DbController again(folder);
            QVERIFY(again.initDatabase());
            QCOMPARE(again.getAllPendingUploads(QStringLiteral("g")).size(), 40);
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), damaged); // neither replaced nor emptied
        }
    }

    void copiesLeftByAKilledRunGoAtTheNextStart()
    {
        const QString folder = dir->filePath(QStringLiteral("copies"));
        QVERIFY(QDir().mkpath(folder));
        const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        // Names a run gives its copies: a UUID with .jpg, and the unfinished forms with a .part
        // ending, with or without a leading dot.
        const QStringList leftovers{uuid + QStringLiteral(".jpg"),
                                    uuid + QStringLiteral(".jpg.00000000deadbeef.part"),
                                    u'.' + uuid + QStringLiteral(".jpg.00000000deadbeef.part")};
        // Ordinary names in the same folder, which the cleaning must leave alone.
        const QStringList others{QStringLiteral("holiday.jpg"), QStringLiteral("notes.txt")};
        for (const QString &name : leftovers + others)
            touch(QDir(folder).filePath(name));

        service->onInit(); // what the registry runs when the service starts
        // Polled, because the cleaning need not be done when onInit returns. Hidden files are
        // listed so that a leftover dot file is noticed, and sorting by name matches the order of
        // the expected list.
        QTRY_COMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), others);
    }

    void theServiceIsOneLongLivedRegistration()
    {
        auto &registry = ServiceRegistry::instance();
        // The notifier, client and queue are registered first, because to() below takes no
        // arguments through which it could be given them.
        registry.put<UserNotifier>(std::make_unique<RecordingNotifier>(), {}, true);
        registry.put(
            std::make_unique<ApiClient>(QUrl(QStringLiteral("http://127.0.0.1:9/api/v5/"))), {},
            true);
        registry.put(std::make_unique<DbController>(dir->filePath(QStringLiteral("registered"))),
                     {}, true);

        GalleryUploadService *first = GalleryUploadService::to();
        // Asking again must give the same object, and the registry must know it under its tag as
        // well. A second instance would mean two services working on one queue.
        QCOMPARE(GalleryUploadService::to(), first);
        QCOMPARE(registry.find<GalleryUploadService>(QStringLiteral("gallery_management")), first);
        QCOMPARE(GalleryUploadServiceTracker::instance()->service(), first);
        // Routes never delete it.
        QVERIFY(!registry.remove<GalleryUploadService>(QStringLiteral("gallery_management")));
        QCOMPARE(GalleryUploadService::to(), first);
        registry.clear();
        // Polled, since the tracker may let go of the service a little after the registry was
        // cleared.
        QTRY_VERIFY(!GalleryUploadServiceTracker::instance()->service());
    }

    void converterWritesFreshCopiesInItsFolder()
    {
        const QString folder = dir->filePath(QStringLiteral("docs/PivraStudio/uploading"));
        const QString input = file(QStringLiteral("wide.jpeg"));
        QVERIFY(writeJpeg(input, 300, 200));
        // The first argument limits the longer side to 100 pixels.
        const ImageConverter converter(100, folder);
        // Creating the converter must not touch the disk; the nested folder appears only with the
        // first conversion.
        QVERIFY(!QDir(folder).exists());
        const auto first = waitForTask(converter.convertImageInBackground(input));
        const auto second = waitForTask(converter.convertImageInBackground(input));
        QVERIFY(first && second);
        // The same input converted twice must not share a file, or one upload could overwrite or
        // delete the copy another one is still using.
        QVERIFY(*first != *second);
        for (const QString &copy : {*first, *second}) {
            const QFileInfo info(copy);
            QCOMPARE(info.absolutePath(), QDir(folder).absolutePath());
            QCOMPARE(info.suffix(), QStringLiteral("jpg"));
            QVERIFY(QUuid::fromString(info.completeBaseName()).version() == QUuid::Random);
            // 36 characters is a UUID with its hyphens but without braces. QUuid::fromString reads
            // both forms, so only the length pins down the one used.
            QCOMPARE(info.completeBaseName().size(), 36);
            // 300 by 200 is scaled by a third, and the height of 66.7 is rounded to 67.
            QCOMPARE(QImageReader(copy).size(), QSize(100, 67));
        }
    }

    // An undecodable file, a missing file and a worker that never starts must all end in an empty
    // answer, with no complete or partial copy left in the folder.
    void failedOrLostConversionAnswersNothing()
    {
        const QString folder = dir->filePath(QStringLiteral("copies"));
        touch(file(QStringLiteral("fake.jpg")));
        const ImageConverter converter(100, folder);
        QVERIFY(!waitForTask(converter.convertImageInBackground(file(QStringLiteral("fake.jpg")))));
        QVERIFY(
            !waitForTask(converter.convertImageInBackground(file(QStringLiteral("absent.jpg")))));
        QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());

        // A worker that never runs: its task is dropped from the pool before it starts.
        QVERIFY(writeJpeg(file(QStringLiteral("ok.jpg")), 300, 200));
        // A pool with a single thread, which the blocking job below occupies. The conversion
        // started after it can then only wait in line.
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        QSemaphore hold;
        pool.start([&hold] { hold.acquire(); });
        const ImageConverter queued(100, folder, &pool);
        auto task = queued.convertImageInBackground(file(QStringLiteral("ok.jpg")));
        // Has to come before the release: once the blocking job ends, the thread would otherwise
        // pick up the conversion and carry it out.
        pool.clear();
        hold.release();
        // The awaiting side must be answered although its worker was thrown away; the limit turns
        // an endless wait into a failure.
        QVERIFY(!waitForTask(std::move(task), 5s));
        // The blocking job uses the semaphore by reference, so it must have ended before the
        // locals are destroyed.
        pool.waitForDone();
        QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void paceReadsAsAPersonSaysIt_data()
    {
        QTest::addColumn<double>("bytesPerSecond");
        QTest::addColumn<double>("secondsLeft");
        QTest::addColumn<QString>("text");
        // Seconds are rounded up, so 42.2 becomes 43. A megabyte is a million bytes here, which
        // makes 8.4e6 read as 8.4 MB/s.
        QTest::newRow("seconds") << 8.4e6 << 42.2 << QString::fromUtf8("8.4 MB/s \u00b7 about 43 s left");
        // 185 seconds are a little over 3 minutes and read as 3 min; the pace of 8.44 is cut to
        // one decimal.
        QTest::newRow("minutes") << 8.44e6 << 185.0 << QString::fromUtf8("8.4 MB/s \u00b7 about 3 min left");
        // Hours keep one decimal, and 0.25 MB/s is shown as 0.3.
        QTest::newRow("hours") << 0.25e6 << 3.0 * 3600 << QString::fromUtf8("0.3 MB/s \u00b7 about 3.0 h left");
        // With no time left, the separator and the whole second part are dropped, and the pace
        // still shows its decimal.
        QTest::newRow("nothing left") << 12e6 << 0.0 << QStringLiteral("12.0 MB/s");
    }
    void paceReadsAsAPersonSaysIt()
    {
        QFETCH(double, bytesPerSecond);
        QFETCH(double, secondsLeft);
        QFETCH(QString, text);
        QCOMPARE(GalleryUploadService::paceText(bytesPerSecond, secondsLeft), text);
    }
};

// No window is opened here, and images can be read and written without a GUI application object.
QTEST_GUILESS_MAIN(UploadServiceUnitTest)
#include "UploadServiceUnitTest.moc"
