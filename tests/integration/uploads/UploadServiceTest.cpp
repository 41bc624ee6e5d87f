// The upload queue against the real stand-in service: what reaches the gallery, what stays
// pending, and what the user is told.

#include "UploadServiceFixture.h"
#include "UploadTestSupport.h"
#include "data/api/ApiClient.h"
#include "data/projects/ProjectRepository.h"
#include "services/uploads/DbController.h"
#include "services/uploads/GalleryUploadService.h"
#include "support/TaskWait.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace pivra;
using namespace pivra::test;
using namespace std::chrono_literals;

class UploadServiceTest : public QObject
{
    Q_OBJECT

    UploadServiceFixture fixture;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FixedTokenSource> tokens;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<DbController> db;
    std::unique_ptr<RecordingNotifier> notifier;
    std::unique_ptr<GalleryUploadService> service;
    QString gallery;
    QList<UploadProgress> progress;

    QString copies() const { return dir->filePath(QStringLiteral("copies")); }

    // Small JPEG files 1.jpg ... n.jpg (or the given names) in the test folder.
    QStringList makeFiles(const QStringList &names, int width = 64, int height = 48)
    {
        QStringList paths;
        for (const QString &name : names) {
            const QString path = dir->filePath(name);
            if (!writeJpeg(path, width, height))
                qWarning() << "cannot write" << path;
            paths << path;
        }
        return paths;
    }
    static QStringList numbered(int n)
    {
        QStringList names;
        for (int i = 1; i <= n; ++i)
            names << QStringLiteral("%1.jpg").arg(i);
        return names;
    }
    QStringList pendingNames(const QString &galleryId) const
    {
        QStringList names;
        for (const auto &r : db->getAllPendingUploads(galleryId))
            names << r.fileNameText();
        return names;
    }
    QJsonObject putFault(int status, int count = 1) const
    {
        return {{QStringLiteral("path"), QStringLiteral("^/storage/uploads/")},
                {QStringLiteral("method"), QStringLiteral("PUT")},
                {QStringLiteral("status"), status},
                {QStringLiteral("count"), count}};
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(fixture.start()); }

    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        tokens = std::make_unique<FixedTokenSource>(fixture.access);
        client = std::make_unique<ApiClient>(fixture.service.baseUrl());
        client->setTokenSource(tokens.get());
        db = std::make_unique<DbController>(dir->filePath(QStringLiteral("queue")));
        QVERIFY(db->initDatabase());
        notifier = std::make_unique<RecordingNotifier>();
        service = std::make_unique<GalleryUploadService>(
            std::make_unique<ProjectRepository>(std::make_unique<ApiProjectProvider>(client.get())),
            db.get(), notifier.get());
        service->setFinishPause(20ms);
        service->setWorkingFolder(copies());
        progress.clear();
        connect(service.get(), &GalleryUploadService::uploadProgressChanged, this,
                [this](const UploadProgress &p) { progress.append(p); });
        gallery = fixture.createGallery(QString::fromLatin1(QTest::currentTestFunction()));
        QVERIFY(!gallery.isEmpty());
    }

    void cleanup()
    {
        fixture.clearFaults();
        service.reset();
        notifier.reset();
        db.reset();
        client.reset();
        tokens.reset();
        dir.reset();
    }

    void anImageAlreadyInTheGalleryIsReportedAndSkipped()
    {
        const QStringList paths =
            makeFiles({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
        QVERIFY(waitForTask(service->uploadFiles({paths[1]}, gallery)));
        notifier->notices.clear();

        QVERIFY(waitForTask(service->uploadFiles(paths, gallery)));
        QCOMPARE(notifier->titles(), (QStringList{QStringLiteral("Upload Warning"),
                                                  QStringLiteral("Upload Complete")}));
        QCOMPARE(notifier->notices[0].message,
                 QStringLiteral("File b.jpg already exists in gallery"));
        QCOMPARE(notifier->notices[1].message, QStringLiteral("Successfully uploaded 2 images"));
        QCOMPARE(progress.last(),
                 UploadProgress(2, 3, 1, QStringLiteral("Complete"), QStringLiteral("Finished")));
        QCOMPARE(*service->uploadProgress(), progress.last()); // what the panel shows last
        // The refused record is gone, not pending.
        QVERIFY(pendingNames(gallery).isEmpty());
        QVERIFY(service->pendingUploads().isEmpty());
        QCOMPARE(fixture.galleryNameCounts(gallery), once({"a.jpg", "b.jpg", "c.jpg"}));
    }

    void refusedBytesLeaveTheFilePending_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("runGoesOn");
        // Another success status: the upload call answers false; the run goes on.
        QTest::newRow("201") << 201 << true;
        // An error status: the upload call fails; the run ends.
        QTest::newRow("403") << 403 << false;
    }

    void refusedBytesLeaveTheFilePending()
    {
        QFETCH(int, status);
        QFETCH(bool, runGoesOn);
        const QStringList paths = makeFiles({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
        QVERIFY(fixture.fault(putFault(status)));

        QVERIFY(!waitForTask(service->uploadFiles(paths, gallery)));
        QVERIFY(!notifier->hasMessageStartingWith(QStringLiteral("Successfully uploaded")));
        if (runGoesOn) {
            QCOMPARE(progress.last(), UploadProgress(1, 2, 1, QStringLiteral("Complete"),
                                                     QStringLiteral("Finished")));
            QCOMPARE(notifier->titles(), QStringList{QStringLiteral("Upload Error")});
            QCOMPARE(notifier->notices[0].message, QStringLiteral("Failed to upload a.jpg"));
            QCOMPARE(pendingNames(gallery), QStringList{QStringLiteral("a.jpg")});
            QCOMPARE(service->pendingUploads().size(), 1);
            QCOMPARE(fixture.galleryNameCounts(gallery), once({"b.jpg"}));
        } else {
            QCOMPARE(progress.last().status(), QStringLiteral("Uploading")); // no closing progress
            QCOMPARE(notifier->titles(), QStringList{QStringLiteral("Error")});
            QCOMPARE(notifier->notices[0].message,
                     QStringLiteral("Upload process failed: The storage refused the upload (status "
                                    "403): Injected fault."));
            QCOMPARE(pendingNames(gallery),
                     (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
            QVERIFY(fixture.galleryNameCounts(gallery).isEmpty());
        }
        // What stayed pending goes out on the next resume, once.
        QVERIFY(waitForTask(service->resumeUploads(gallery)));
        QVERIFY(pendingNames(gallery).isEmpty());
        QCOMPARE(fixture.galleryNameCounts(gallery), once({"a.jpg", "b.jpg"}));
    }

    void anAddressThatIsNotGivenKeepsOrDropsTheFile_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("pending");
        QTest::addColumn<QStringList>("uploaded");
        // The service refuses the file: it is dropped from the queue, the run goes on.
        QTest::newRow("refused") << 400 << "Upload Error: Failed to upload a.jpg: Not this one."
                                 << QStringList() << QStringList{"b.jpg"};
        // The service failed: the file stays queued, the run goes on.
        QTest::newRow("server error")
            << 500 << "Upload Error: Failed to upload a.jpg: Not this one." << QStringList{"a.jpg"}
            << QStringList{"b.jpg"};
        // The sign-in is refused (and cannot be renewed): the run ends, everything stays queued.
        QTest::newRow("signed out") << 401 << "Error: Upload process failed: Not this one."
                                    << QStringList{"a.jpg", "b.jpg"} << QStringList();
    }

    void anAddressThatIsNotGivenKeepsOrDropsTheFile()
    {
        QFETCH(int, status);
        QFETCH(QString, notice);
        QFETCH(QStringList, pending);
        QFETCH(QStringList, uploaded);
        const QStringList paths = makeFiles({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
        QVERIFY(fixture.fault(
            {{QStringLiteral("path"), QStringLiteral("events/images/upload")},
             {QStringLiteral("status"), status},
             {QStringLiteral("body"),
              QJsonObject{{QStringLiteral("message"), QStringLiteral("Not this one.")},
                          {QStringLiteral("error_code"), QStringLiteral("test_fault")}}}}));
        QVERIFY(!waitForTask(service->uploadFiles(paths, gallery)));
        QCOMPARE(notifier->notices.size(), 1);
        QCOMPARE(notifier->notices[0].title + QStringLiteral(": ") + notifier->notices[0].message,
                 notice);
        QCOMPARE(pendingNames(gallery), pending);
        QCOMPARE(fixture.galleryNameCounts(gallery).keys(), uploaded);
    }

    void aRefusedConfirmationIsNotReportedAsSuccess()
    {
        const QStringList paths = makeFiles({QStringLiteral("good.jpg")});
        // Starts like a JPEG, so the storage takes it, but no image can be made from it.
        const QString broken = dir->filePath(QStringLiteral("broken.jpg"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(2000, 'x'));
        file.close();

        QVERIFY(!waitForTask(service->uploadFiles({broken, paths[0]}, gallery)));
        QCOMPARE(notifier->titles(), QStringList{QStringLiteral("Upload Error")});
        QVERIFY2(notifier->notices[0].message.startsWith(
                     QStringLiteral("Failed to upload broken.jpg: ")),
                 qPrintable(notifier->notices[0].message));
        QCOMPARE(fixture.galleryNameCounts(gallery), once({"good.jpg"}));
        // The bytes were accepted, so the record is done either way.
        QVERIFY(pendingNames(gallery).isEmpty());
    }

    void pauseDuringTheThirdAndResumeSendsTheRest()
    {
        const QStringList paths = makeFiles(numbered(5));
        connect(service.get(), &GalleryUploadService::uploadProgressChanged, this,
                [this](const UploadProgress &p) {
                    if (p.fileName() == QStringLiteral("3.jpg") &&
                        p.status() == QStringLiteral("Uploading"))
                        service->cancelUpload();
                });
        QVERIFY(waitForTask(service->uploadFiles(paths, gallery)));
        QCOMPARE(notifier->titles(), QStringList{QStringLiteral("Cancelled")});
        QCOMPARE(notifier->notices[0].message, QStringLiteral("Upload operation cancelled"));
        QVERIFY(service->isCancelled());
        QCOMPARE(progress.last().status(), QStringLiteral("Uploading")); // no closing progress
        // The third was finished; the last two stay pending.
        QCOMPARE(fixture.uploadLog(gallery, QStringLiteral("verified")),
                 once({"1.jpg", "2.jpg", "3.jpg"}));
        QCOMPARE(pendingNames(gallery),
                 (QStringList{QStringLiteral("4.jpg"), QStringLiteral("5.jpg")}));

        notifier->notices.clear();
        QVERIFY(waitForTask(service->resumeUploads(gallery)));
        QVERIFY(notifier->notices.isEmpty()); // a resume ends without a closing notice
        QCOMPARE(progress.last(),
                 UploadProgress(2, 2, 1, QStringLiteral("Complete"), QStringLiteral("Finished")));
        const auto everyFile = once({"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"});
        QCOMPARE(fixture.uploadLog(gallery, QStringLiteral("puts")), everyFile);
        QCOMPARE(fixture.uploadLog(gallery, QStringLiteral("verified")), everyFile);
        QVERIFY(pendingNames(gallery).isEmpty());
    }

    void aTransportFailureEndsTheRunAndKeepsTheQueue()
    {
        QStringList paths =
            makeFiles({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
        paths << dir->filePath(QStringLiteral("skipped.png"));
        QFile(paths.last()).open(QIODevice::WriteOnly);
        // Dropped more than once: the network layer quietly repeats a request whose reused
        // connection closed before any answer.
        QVERIFY(fixture.fault({{QStringLiteral("path"), QStringLiteral("events/images/verify")},
                               {QStringLiteral("drop"), true},
                               {QStringLiteral("count"), 5}}));

        QVERIFY(!waitForTask(service->uploadFiles(paths, gallery)));
        QCOMPARE(notifier->titles(),
                 QStringList{QStringLiteral("Error")}); // and no skipped-files report
        QVERIFY2(notifier->notices[0].message.startsWith(QStringLiteral("Upload process failed: ")),
                 qPrintable(notifier->notices[0].message));
        QVERIFY(notifier->notices[0].message.size() > int(qstrlen("Upload process failed: ")));
        QCOMPARE(pendingNames(gallery),
                 (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"),
                              QStringLiteral("c.jpg")}));
        QVERIFY(!service->isUploading());
        QVERIFY(!service->progressPanelShown());
        QVERIFY(fixture.galleryNameCounts(gallery).isEmpty());

        // The file whose confirmation was lost is sent again on resume; the gallery ends complete.
        fixture.clearFaults();
        QVERIFY(waitForTask(service->resumeUploads(gallery)));
        QCOMPARE(fixture.galleryNameCounts(gallery), once({"a.jpg", "b.jpg", "c.jpg"}));
        QCOMPARE(fixture.uploadLog(gallery, QStringLiteral("verified")),
                 once({"a.jpg", "b.jpg", "c.jpg"}));
    }

    void onlyOneGalleryUploadsAtATime()
    {
        const QString other = fixture.createGallery(QStringLiteral("other"));
        const QStringList paths =
            makeFiles({QStringLiteral("a.jpg"), QStringLiteral("x.jpg"), QStringLiteral("y.jpg")});
        // Keeps the first run busy with its first file.
        QVERIFY(fixture.fault({{QStringLiteral("path"), QStringLiteral("^/storage/uploads/")},
                               {QStringLiteral("delay_ms"), 1500}}));
        auto running = service->uploadFiles({paths[0]}, gallery);
        QTRY_VERIFY(!progress.isEmpty() && progress.last().status() == QStringLiteral("Uploading"));
        QVERIFY(service->isUploading());

        QVERIFY(!waitForTask(service->uploadFiles({paths[1]}, other)));
        QCOMPARE(notifier->titles(), QStringList{QStringLiteral("Upload in Progress")});
        QCOMPARE(notifier->notices[0].message,
                 QStringLiteral("Cannot upload to multiple galleries simultaneously"));
        QVERIFY(!waitForTask(service->resumeUploads(other)));
        QCOMPARE(notifier->notices.size(), 2);
        // More files for the gallery that is uploading: nothing at all.
        QVERIFY(!waitForTask(service->uploadFiles({paths[2]}, gallery)));
        QCOMPARE(notifier->notices.size(), 2);
        QVERIFY(db->getAllUploads(other).isEmpty());
        QCOMPARE(db->getAllUploads(gallery).size(), 1);
        QCOMPARE(service->currentGalleryId(), gallery);

        QVERIFY(waitForTask(std::move(running)));
        QCOMPARE(fixture.galleryNameCounts(gallery), once({"a.jpg"}));
        QVERIFY(fixture.galleryNameCounts(other).isEmpty());
    }

    void theDownScaledCopyGoesUnderTheStudiosName()
    {
        service->setDownscaleBeforeUpload(true);
        const QStringList paths = makeFiles(
            {QStringLiteral("DSC_0042.JPG"), QStringLiteral("DSC_0043.jpeg")}, 3000, 2000);

        // A copy whose upload failed is deleted as well.
        QVERIFY(fixture.fault(putFault(403)));
        QVERIFY(!waitForTask(service->uploadFiles({paths[0]}, gallery)));
        QVERIFY(QDir(copies()).exists());
        QCOMPARE(QDir(copies()).entryList(QDir::Files | QDir::Hidden), QStringList());

        QVERIFY(waitForTask(service->uploadFiles({paths[1]}, gallery)));
        QCOMPARE(QDir(copies()).entryList(QDir::Files | QDir::Hidden), QStringList());
        // A resumed file is sent as it is on disk.
        QVERIFY(waitForTask(service->resumeUploads(gallery)));

        QMap<QString, QJsonObject> raw;
        for (const QJsonValue &image : fixture.galleryImages(gallery))
            raw[image[QStringLiteral("file_name")].toString()] =
                image[QStringLiteral("raw_image")].toObject();
        QCOMPARE(raw.keys(),
                 (QStringList{QStringLiteral("DSC_0042.JPG"), QStringLiteral("DSC_0043.jpeg")}));
        QCOMPARE(raw[QStringLiteral("DSC_0043.jpeg")][QStringLiteral("width")].toInt(), 2600);
        QCOMPARE(raw[QStringLiteral("DSC_0043.jpeg")][QStringLiteral("height")].toInt(), 1733);
        QCOMPARE(raw[QStringLiteral("DSC_0042.JPG")][QStringLiteral("width")].toInt(), 3000);
        QCOMPARE(QDir(copies()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void aResumeDuringThePauseWaitsForTheRunningFile()
    {
        const QStringList paths = makeFiles(numbered(6));
        // Every PUT takes a while, so the paused file is still going when the calls come in.
        QVERIFY(fixture.fault({{QStringLiteral("path"), QStringLiteral("^/storage/uploads/")},
                               {QStringLiteral("delay_ms"), 300},
                               {QStringLiteral("count"), 100}}));
        QStringList events;
        connect(service.get(), &GalleryUploadService::runStarted, this,
                [&] { events << QStringLiteral("start"); });
        connect(service.get(), &GalleryUploadService::runFinished, this,
                [&] { events << QStringLiteral("end"); });

        std::optional<QCoro::Task<bool>> resume;
        std::optional<QCoro::Task<bool>> drop;
        bool calledInWindow = false;
        connect(service.get(), &GalleryUploadService::uploadProgressChanged, this,
                [&](const UploadProgress &p) {
                    if (p.fileName() != QStringLiteral("3.jpg") ||
                        p.status() != QStringLiteral("Uploading") || resume)
                        return;
                    service->cancelUpload();
                    QTimer::singleShot(0, this, [&] {
                        calledInWindow = service->isRunActive() && !service->isUploading();
                        resume.emplace(service->resumeUploads(gallery));
                        drop.emplace(service->uploadFiles({paths[5]}, gallery));
                    });
                });

        QVERIFY(waitForTask(service->uploadFiles(paths.mid(0, 5), gallery)));
        QVERIFY(calledInWindow);
        QVERIFY(resume && drop);
        QVERIFY(waitForTask(std::move(*resume)));
        // The resume took the slot first; the drop met a running upload of its own gallery.
        QVERIFY(!waitForTask(std::move(*drop)));
        QCOMPARE(events, (QStringList{QStringLiteral("start"), QStringLiteral("end"),
                                      QStringLiteral("start"), QStringLiteral("end")}));
        const auto fiveOnce = once({"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"});
        QCOMPARE(fixture.uploadLog(gallery, QStringLiteral("puts")), fiveOnce);
        QCOMPARE(fixture.galleryNameCounts(gallery), fiveOnce);
        QVERIFY(db->getAllUploads(gallery).size() == 5); // 6.jpg was never recorded
    }

    void aDropDuringThePauseStartsAfterTheRunningFile()
    {
        const QStringList paths = makeFiles(numbered(4));
        QVERIFY(fixture.fault({{QStringLiteral("path"), QStringLiteral("^/storage/uploads/")},
                               {QStringLiteral("delay_ms"), 300},
                               {QStringLiteral("count"), 100}}));
        QStringList events;
        connect(service.get(), &GalleryUploadService::runStarted, this,
                [&] { events << QStringLiteral("start"); });
        connect(service.get(), &GalleryUploadService::runFinished, this,
                [&] { events << QStringLiteral("end"); });
        std::optional<QCoro::Task<bool>> drop;
        connect(service.get(), &GalleryUploadService::uploadProgressChanged, this,
                [&](const UploadProgress &p) {
                    if (p.fileName() != QStringLiteral("2.jpg") ||
                        p.status() != QStringLiteral("Uploading") || drop)
                        return;
                    service->cancelUpload();
                    QTimer::singleShot(
                        0, this, [&] { drop.emplace(service->uploadFiles({paths[3]}, gallery)); });
                });

        QVERIFY(waitForTask(service->uploadFiles(paths.mid(0, 3), gallery)));
        QVERIFY(drop);
        QVERIFY(waitForTask(std::move(*drop)));
        QCOMPARE(events, (QStringList{QStringLiteral("start"), QStringLiteral("end"),
                                      QStringLiteral("start"), QStringLiteral("end")}));
        QCOMPARE(fixture.galleryNameCounts(gallery), once({"1.jpg", "2.jpg", "4.jpg"}));
        QCOMPARE(pendingNames(gallery), QStringList{QStringLiteral("3.jpg")});
        // The pending list still offers the paused file next to nothing else.
        QCOMPARE(service->pendingUploads().size(), 1);
    }
};

QTEST_GUILESS_MAIN(UploadServiceTest)
#include "UploadServiceTest.moc"
