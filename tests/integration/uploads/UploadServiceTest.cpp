// The upload queue against the real stand-in service: what reaches the gallery, what stays
// pending, and what the user is told.

#include "UploadServiceFixture.h"
#include "UploadTestSupport.h"
#include "data/api/ApiClient.h"
#include "data/projects/ProjectRepository.h"
#include "services/uploads/DbController.h"
#include "services/uploads/GalleryUploadService.h"
#include "services/uploads/UploadSpeedLimit.h"
#include "support/TaskWait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

using namespace pivra;
using namespace pivra::test;
using namespace std::chrono_literals;

// Runs the real upload service, queue database and API client against one service process shared
// by the whole class. Before each test, init() builds a new set of these objects, a temporary
// folder and a new gallery; cleanup() takes them down again. A test typically writes picture
// files, injects a fault, starts a run as a coroutine task and waits for it, often acting in the
// middle from a signal handler. It then compares what the user was told (notices and progress),
// what the queue still holds and what the service reports in its gallery and upload log.
class UploadServiceTest : public QObject
{
    Q_OBJECT

    UploadServiceFixture fixture;
    // The objects below refer to each other by raw pointer: client uses tokens, the repository's
    // provider uses client, and service uses db and notifier. They are declared in that order, so
    // reverse destruction also ends the users before what they use.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FixedTokenSource> tokens;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<DbController> db;
    std::unique_ptr<RecordingNotifier> notifier;
    std::unique_ptr<GalleryUploadService> service;
    QString gallery;
    // Progress values in the order the service emitted them since init(). The connection made
    // there is the first on the signal, so a handler added by a test finds its own value already
    // appended. Call last() only after a run has reported something, because an empty list has no
    // last element.
    QList<UploadProgress> progress;

    // The folder for down-scaled copies, inside the temporary folder. The tests list it after a
    // run to see that no copy was left.
    QString copies() const { return dir->filePath(QStringLiteral("copies")); }

    // Small JPEG files 1.jpg ... n.jpg (or the given names) in the test folder.
    QStringList makeFiles(const QStringList &names, int width = 64, int height = 48)
    {
        QStringList paths;
        for (const QString &name : names) {
            const QString path = dir->filePath(name);
            // QVERIFY returns from its function without a value, so it cannot be used in a helper
            // that returns a list. A failed write is only logged here, and the test then fails at
            // its own checks.
            if (!writeJpeg(path, width, height))
                qWarning() << "cannot write" << path;
            // Added even after a failed write, so that paths[i] keeps matching names[i]; the tests
            // pick files by index.
            paths << path;
        }
        return paths;
    }
    static QStringList numbered(int n)
    {
        // The numbers are not padded, so the names sort as expected only up to 9.jpg: "10.jpg"
        // would come before "2.jpg" in the sorted maps that the tests compare with.
        QStringList names;
        for (int i = 1; i <= n; ++i)
            names << QStringLiteral("%1.jpg").arg(i);
        return names;
    }
    QStringList pendingNames(const QString &galleryId) const
    {
        // Read from the database and not from service->pendingUploads(), so it shows what is
        // stored. Failed records are included, because they are kept among the pending ones. The
        // order is the one the database gives, and the tests compare it as well.
        QStringList names;
        for (const auto &r : db->getAllPendingUploads(galleryId))
            names << r.fileNameText();
        return names;
    }
    // The pending records marked as files the service cannot take.
    QStringList failedNames(const QString &galleryId) const
    {
        // A subset of pendingNames(): a file refused for good is expected in both lists, a file
        // waiting for a retry only in the other.
        QStringList names;
        for (const auto &r : db->getAllPendingUploads(galleryId))
            if (r.isFailed())
                names << r.fileNameText();
        return names;
    }
    // The next request whose path matches answers `status` with this message and code.
    static QJsonObject refusal(const QString &path, int status, const QString &message,
                               const QString &code)
    {
        // Sets no "count" and no "method", unlike putFault(). The message is what the tests later
        // look for in the notice, while the code lets them tell two refusals with the same status
        // apart.
        return {{QStringLiteral("path"), path},
                {QStringLiteral("status"), status},
                {QStringLiteral("body"), QJsonObject{{QStringLiteral("message"), message},
                                                     {QStringLiteral("error_code"), code}}}};
    }
    QJsonObject putFault(int status, int count = 1) const
    {
        // Matches only the transfer of the bytes, not the requests for an address or for the
        // confirmation. The count says how many PUTs get the answer: with 1 the next PUT already
        // goes through, with 2 a second attempt for the same file is refused as well.
        return {{QStringLiteral("path"), QStringLiteral("^/storage/uploads/")},
                {QStringLiteral("method"), QStringLiteral("PUT")},
                {QStringLiteral("status"), status},
                {QStringLiteral("count"), count}};
    }

private Q_SLOTS:
    // Starting the service and signing in happens once, and init() reuses the access token for
    // each test. If this fails, Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(fixture.start()); }

    // Qt Test calls this before each test function and again before each row of a data-driven one,
    // so no row sees the queue, notices or gallery of the row before it.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        tokens = std::make_unique<FixedTokenSource>(fixture.access);
        client = std::make_unique<ApiClient>(fixture.service.baseUrl());
        // The client is handed a plain pointer, so tokens has to stay alive until the client is
        // gone; cleanup() keeps to that order.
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
        // The context object lives through all tests, but the connection ends with its sender:
        // cleanup() destroys the service, and with it the connections made by the test.
        connect(service.get(), &GalleryUploadService::uploadProgressChanged, this,
                [this](const UploadProgress &p) { progress.append(p); });
        // The name carries no data tag, so the rows of one test create galleries of the same name.
        // The tests tell them apart by the returned id.
        gallery = fixture.createGallery(QString::fromLatin1(QTest::currentTestFunction()));
        QVERIFY(!gallery.isEmpty());
    }

    // Runs after a failed test too. Users go before what they use: service before notifier, db and
    // client, client before tokens. The folder goes last because the queue database lies inside
    // it.
    void cleanup()
    {
        // Many rules are set with a larger count than the test uses up, such as 100 delayed PUTs
        // for four files. What is left of them would otherwise hit the requests of the next test.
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
        // A separate run puts b.jpg into the gallery, so that the next one meets it there. Its
        // notices are cleared afterwards, because the checks below compare the full list of
        // titles.
        QVERIFY(waitForTask(service->uploadFiles({paths[1]}, gallery, false)));
        notifier->notices.clear();

        // The task still gives true: a file that is already in the gallery counts as a warning,
        // not as a failed upload.
        QVERIFY(waitForTask(service->uploadFiles(paths, gallery, false)));
        QCOMPARE(notifier->titles(), (QStringList{QStringLiteral("Upload Warning"),
                                                  QStringLiteral("Upload Complete")}));
        QCOMPARE(notifier->notices[0].message,
                 QStringLiteral("File b.jpg already exists in gallery"));
        QCOMPARE(notifier->notices[1].message,
                 QStringLiteral("Successfully uploaded 2 images (1 already in the gallery)"));
        // What the panel shows last says why one of the three did not go.
        QCOMPARE(progress.last(),
                 UploadProgress(2, 3, 1, QStringLiteral("1 already in the gallery"),
                                QStringLiteral("Finished")));
        // The service also keeps the closing state, so it can be read after the signal has passed.
        // It must hold a value here, as it is dereferenced.
        QCOMPARE(*service->uploadProgress(), progress.last());
        // The refused record is gone, not pending.
        QVERIFY(pendingNames(gallery).isEmpty());
        // The record has to be gone from the service's own list as well as from the database
        // checked just before.
        QVERIFY(service->pendingUploads().isEmpty());
        QCOMPARE(fixture.galleryNameCounts(gallery), once({"a.jpg", "b.jpg", "c.jpg"}));

        // Only a file already there: its warning is the last word, not "uploaded 0 images".
        notifier->notices.clear();
        // a.jpg reached the gallery in the run above, so this run has nothing new to add. It still
        // ends with true and a closing progress of 0 of 1.
        QVERIFY(waitForTask(service->uploadFiles({paths[0]}, gallery, false)));
        QCOMPARE(notifier->titles(), QStringList{QStringLiteral("Upload Warning")});
        QCOMPARE(progress.last(),
                 UploadProgress(0, 1, 1, QStringLiteral("1 already in the gallery"),
                                QStringLiteral("Finished")));
    }

    // What the storage address answers to the bytes of a.jpg (b.jpg goes through).
    void theStorageAnswerDecidesWhatBecomesOfTheFile_data()
    {
        QTest::addColumn<int>("status");
        // The number of PUTs that get the status. Since b.jpg has to go through, it must not
        // exceed the attempts the run makes for a.jpg: two for 403, one for the other rows.
        QTest::addColumn<int>("times");
        // An empty notice marks the row where the run succeeds; the test derives the expected
        // result and the success message from it.
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("pending");
        QTest::addColumn<QStringList>("failed");
        // Starts with a space because it is appended directly to a sentence.
        const QString retried = QStringLiteral(" It stays in the queue and will be retried.");
        // A template: arg() returns a new string and leaves this one unchanged, so each row can
        // fill in its own status.
        const QString refused =
            QStringLiteral("Failed to upload a.jpg: The storage refused the upload (status %1): "
                           "Injected fault.") +
            retried;
        // Another success status is no proof that the bytes were kept.
        QTest::newRow("201") << 201 << 1
                             << QStringLiteral("Failed to upload a.jpg: The storage did not "
                                               "confirm that it kept the file.") +
                                    retried
                             << QStringList{"a.jpg"} << QStringList();
        // An expired address: a new one is asked for once, and the file goes.
        QTest::newRow("403 once") << 403 << 1 << QString() << QStringList() << QStringList();
        // The first 403 hits the original address, the second the new one that was asked for.
        // There is no third attempt in the run, and a.jpg stays pending.
        QTest::newRow("403 twice") << 403 << 2 << refused.arg(403) << QStringList{"a.jpg"}
                                   << QStringList();
        // The fault is used up by one PUT, so a second attempt in the same run would succeed. That
        // a.jpg is still pending shows that these answers, unlike 403, are not retried before the
        // next resume.
        for (const int status : {408, 429, 503})
            QTest::addRow("%d", status)
                << status << 1 << refused.arg(status) << QStringList{"a.jpg"} << QStringList();
        // Too large: the service will never take it; kept as failed, not retried.
        QTest::newRow("413") << 413 << 1
                             << QStringLiteral("Failed to upload a.jpg: Injected fault. The "
                                               "service cannot take this file; it stays listed "
                                               "as failed until you remove it.")
                             << QStringList() << QStringList{"a.jpg"};
    }

    void theStorageAnswerDecidesWhatBecomesOfTheFile()
    {
        QFETCH(int, status);
        QFETCH(int, times);
        QFETCH(QString, notice);
        QFETCH(QStringList, pending);
        QFETCH(QStringList, failed);
        const QStringList paths = makeFiles({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
        // Has to be in place before the run starts. a.jpg is the first path, so its PUT meets the
        // fault, and the fault is used up before b.jpg is sent.
        QVERIFY(fixture.fault(putFault(status, times)));

        // Kept in a variable because the expected value depends on the row: true only where no
        // notice is expected.
        const bool result = waitForTask(service->uploadFiles(paths, gallery, false));
        // The run always goes on to b.jpg and ends normally.
        QCOMPARE(progress.last().status(), QStringLiteral("Finished"));
        const QStringList errors = notifier->messagesTitled(QStringLiteral("Upload Error"));
        // Compares the whole list, so a second error, for instance one about b.jpg, would fail the
        // test too.
        QCOMPARE(errors, notice.isEmpty() ? QStringList() : QStringList{notice});
        QCOMPARE(result, notice.isEmpty());
        QCOMPARE(notifier->hasMessageStartingWith(QStringLiteral("Successfully uploaded")),
                 notice.isEmpty());
        // pendingNames() also returns failed records, so the two columns are joined. No row fills
        // both, so their order does not matter here.
        QCOMPARE(pendingNames(gallery), pending + failed);
        QCOMPARE(failedNames(gallery), failed);
        QCOMPARE(service->pendingUploads().size(), pending.size() + failed.size());
        QStringList uploaded{QStringLiteral("b.jpg")};
        // a.jpg is in the gallery exactly when it is neither pending nor failed. It is prepended
        // because the keys of the map come sorted.
        if (pending.isEmpty() && failed.isEmpty())
            uploaded.prepend(QStringLiteral("a.jpg"));
        QCOMPARE(fixture.galleryNameCounts(gallery).keys(), uploaded);

        // What stayed pending goes out on the next resume, once; a failed file is not sent.
        notifier->notices.clear();
        const bool resumed = waitForTask(service->resumeUploads(gallery));
        // A resume gives false when it finds nothing to send. That covers the row "413", where the
        // only record is failed, and "403 once", where no record is left; for "503" a.jpg is sent
        // and the result is true.
        QCOMPARE(resumed, !pending.isEmpty());
        QCOMPARE(pendingNames(gallery), failed);
        // Gives b.jpg, a.jpg where a file was pending, so the list is sorted before it is compared
        // with the sorted keys.
        uploaded << pending;
        uploaded.sort();
        QCOMPARE(fixture.galleryNameCounts(gallery).keys(), uploaded);
    }

    // The same kinds of answer one step earlier, when the run asks for an address to upload to.
    // Here a single 403 already leaves a.jpg pending, while a 403 from the storage is first
    // answered with a new address. The notice column includes the title, because the row "signed
    // out" ends under a different one.
    void anAddressThatIsNotGivenKeepsTheFile_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("pending");
        QTest::addColumn<QStringList>("failed");
        QTest::addColumn<QStringList>("uploaded");
        const QString retried =
            QStringLiteral("Upload Error: Failed to upload a.jpg: Not this one. It stays in the "
                           "queue and will be retried.");
        // The service looked at the request and refused it: kept as failed, the run goes on.
        QTest::newRow("refused") << 400
                                 << "Upload Error: Failed to upload a.jpg: Not this one. The "
                                    "service cannot take this file; it stays listed as failed "
                                    "until you remove it."
                                 << QStringList() << QStringList{"a.jpg"} << QStringList{"b.jpg"};
        // No definite answer about the file: it stays queued, the run goes on.
        for (const int status : {403, 408, 429, 500, 503})
            QTest::addRow("%d", status) << status << retried << QStringList{"a.jpg"}
                                        << QStringList() << QStringList{"b.jpg"};
        // The sign-in is refused (and cannot be renewed): the run ends, everything stays queued.
        QTest::newRow("signed out")
            << 401
            << "Error: Upload process failed: Not this one. The files not uploaded yet stay in the "
               "queue and will be retried."
            << QStringList{"a.jpg", "b.jpg"} << QStringList() << QStringList();
    }

    void anAddressThatIsNotGivenKeepsTheFile()
    {
        QFETCH(int, status);
        QFETCH(QString, notice);
        QFETCH(QStringList, pending);
        QFETCH(QStringList, failed);
        QFETCH(QStringList, uploaded);
        const QStringList paths = makeFiles({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
        QVERIFY(
            fixture.fault(refusal(QStringLiteral("events/images/upload"), status,
                                  QStringLiteral("Not this one."), QStringLiteral("test_fault"))));
        // No row succeeds completely: at least a.jpg is left over, and that alone makes the result
        // false even where b.jpg was uploaded.
        QVERIFY(!waitForTask(service->uploadFiles(paths, gallery, false)));
        // The one notice is the error. A run that left a file behind adds no closing success
        // message.
        QCOMPARE(notifier->notices.size(), 1);
        QCOMPARE(notifier->notices[0].title + QStringLiteral(": ") + notifier->notices[0].message,
                 notice);
        // In the row "signed out" both files are pending although the fault names no file: the run
        // ended at a.jpg and did not try b.jpg.
        QCOMPARE(pendingNames(gallery), failed + pending);
        QCOMPARE(failedNames(gallery), failed);
        QCOMPARE(fixture.galleryNameCounts(gallery).keys(), uploaded);
    }

    void anUnreadableAddressAnswerKeepsTheFile()
    {
        const QStringList paths = makeFiles({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
        // A success whose record has a value of the wrong type.
        QVERIFY(fixture.fault(
            {{QStringLiteral("path"), QStringLiteral("events/images/upload")},
             {QStringLiteral("status"), 200},
             {QStringLiteral("body"),
              QJsonObject{
                  {QStringLiteral("result"), true},
                  {QStringLiteral("data"), QJsonObject{{QStringLiteral("upload_url"), 42}}}}}}));
        // An answer that cannot be read says nothing definite about the file, so it is handled
        // like a server error: a.jpg stays queued and the run goes on to b.jpg.
        QVERIFY(!waitForTask(service->uploadFiles(paths, gallery, false)));
        const QStringList errors = notifier->messagesTitled(QStringLiteral("Upload Error"));
        QCOMPARE(errors.size(), 1);
        // Only the start and the end are fixed. The middle is the text of the parsing error, which
        // this test does not pin down.
        QVERIFY2(errors.first().startsWith(QStringLiteral("Failed to upload a.jpg: ")) &&
                     errors.first().endsWith(
                         QStringLiteral("It stays in the queue and will be retried.")),
                 qPrintable(errors.first()));
        QCOMPARE(pendingNames(gallery), QStringList{QStringLiteral("a.jpg")});
        QCOMPARE(fixture.galleryNameCounts(gallery), once({"b.jpg"}));
    }

    // Only the confirmation call is refused; the storage took the bytes.
    void onlyAConfirmedUploadFinishesTheRecord_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        // Two rows have status 400 and differ only in the code: UPLOAD_NOT_RECEIVED is retried,
        // INVALID_IMAGE marks the file as failed. The status alone therefore does not decide it.
        QTest::addColumn<bool>("failed");
        QTest::newRow("not received") << 400 << "UPLOAD_NOT_RECEIVED" << false;
        QTest::newRow("server error") << 500 << "server_error" << false;
        QTest::newRow("unavailable") << 503 << "server_error" << false;
        QTest::newRow("invalid image") << 400 << "INVALID_IMAGE" << true;
    }

    void onlyAConfirmedUploadFinishesTheRecord()
    {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(bool, failed);
        const QStringList paths = makeFiles({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
        QVERIFY(fixture.fault(refusal(QStringLiteral("^/api/v5/events/images/verify/?$"), status,
                                      QStringLiteral("Not confirmed."), code)));

        // The verify call of a.jpg takes the fault, as it is the first file. b.jpg is confirmed
        // normally, but the run still counts as not successful.
        QVERIFY(!waitForTask(service->uploadFiles(paths, gallery, false)));
        QVERIFY(!notifier->hasMessageStartingWith(QStringLiteral("Successfully uploaded")));
        // Not counted as uploaded: the panel ends at 1 of 2 and says what became of the other.
        QCOMPARE(progress.last(), UploadProgress(1, 2, 1,
                                                 failed ? QStringLiteral("1 failed")
                                                        : QStringLiteral("1 to be retried"),
                                                 QStringLiteral("Finished")));
        // Expected in all rows, since a failed record remains in the queue too; the next check
        // tells the two cases apart.
        QCOMPARE(pendingNames(gallery), QStringList{QStringLiteral("a.jpg")});
        QCOMPARE(failedNames(gallery),
                 failed ? QStringList{QStringLiteral("a.jpg")} : QStringList());
        const QStringList errors = notifier->messagesTitled(QStringLiteral("Upload Error"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(
            errors.first().startsWith(QStringLiteral("Failed to upload a.jpg: Not confirmed. ")),
            qPrintable(errors.first()));
        QVERIFY(errors.first().endsWith(failed ? QStringLiteral("until you remove it.")
                                               : QStringLiteral("will be retried.")));
        // a.jpg is missing although its bytes were sent: a file appears in the gallery only after
        // its confirmation.
        QCOMPARE(fixture.galleryNameCounts(gallery), once({"b.jpg"}));

        // A file to retry goes up on resume; a failed one is left to the user.
        QCOMPARE(waitForTask(service->resumeUploads(gallery)), !failed);
        // After the resume a.jpg is in the gallery once, although its bytes had already been sent
        // in the first run.
        QCOMPARE(fixture.galleryNameCounts(gallery),
                 failed ? once({"b.jpg"}) : once({"a.jpg", "b.jpg"}));
    }

    void filesTheServiceCannotTakeNeverBlockTheOthers()
    {
        const QStringList paths = makeFiles({QStringLiteral("good.jpg")});
        // A PNG renamed to .jpg: the storage refuses it.
        const QString renamed = dir->filePath(QStringLiteral("renamed.jpg"));
        // The format is given explicitly because save() would otherwise choose it from the .jpg
        // suffix and write a real JPEG.
        QVERIFY(QImage(32, 32, QImage::Format_RGB32).save(renamed, "PNG"));
        // Starts like a JPEG, so the storage takes it, but no image can be made from it.
        const QString broken = dir->filePath(QStringLiteral("broken.jpg"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(2000, 'x'));
        // Closing writes out the buffered bytes, so the upload reads the complete file of 2004
        // bytes.
        file.close();

        // The two bad files come first on purpose: good.jpg can only arrive if the run goes on
        // after each of them.
        QVERIFY(!waitForTask(service->uploadFiles({renamed, broken, paths[0]}, gallery, true)));
        QCOMPARE(notifier->titles(),
                 (QStringList{QStringLiteral("Upload Error"), QStringLiteral("Upload Error")}));
        QCOMPARE(notifier->notices[0].message,
                 QStringLiteral("Failed to upload renamed.jpg: Only JPEG images are accepted. The "
                                "service cannot take this file; it stays listed as failed until "
                                "you remove it."));
        QVERIFY2(notifier->notices[1].message.startsWith(
                     QStringLiteral("Failed to upload broken.jpg: The uploaded file is not a "
                                    "readable JPEG image. ")),
                 qPrintable(notifier->notices[1].message));
        QCOMPARE(fixture.galleryNameCounts(gallery), once({"good.jpg"}));
        // Kept with their reasons and shown as failed; never counted as uploaded.
        QCOMPARE(failedNames(gallery),
                 (QStringList{QStringLiteral("renamed.jpg"), QStringLiteral("broken.jpg")}));
        // One of three was uploaded. The failed files count towards the total but not towards the
        // uploaded ones.
        QCOMPARE(progress.last(),
                 UploadProgress(1, 3, 1, QStringLiteral("2 failed"), QStringLiteral("Finished")));
        QCOMPARE(service->pendingUploads().size(), 2);
        // The record keeps only the reason given by the service, without the advice that the
        // notice adds to it.
        QCOMPARE(service->pendingUploads().at(0).failure,
                 std::optional<QString>(QStringLiteral("Only JPEG images are accepted.")));

        // Later runs in the same gallery are not held up by them, and do not send them again.
        notifier->notices.clear();
        const QStringList more = makeFiles({QStringLiteral("later.jpg")});
        // The result covers the files of this run alone, so it is true although two failed records
        // are still in the same gallery.
        QVERIFY(waitForTask(service->uploadFiles(more, gallery, false)));
        QCOMPARE(fixture.galleryNameCounts(gallery), once({"good.jpg", "later.jpg"}));
        // The queue holds two records, but both are failed, so for a resume there is nothing to
        // send.
        QVERIFY(!waitForTask(service->resumeUploads(gallery)));
        QCOMPARE(notifier->titles().last(), QStringLiteral("No Pending Uploads"));
        // broken.jpg is listed once because the storage took its bytes in the first run; a count
        // of 2 would mean it was sent again. renamed.jpg has no entry, as the storage refused it.
        QCOMPARE(fixture.uploadLog(gallery, QStringLiteral("puts")),
                 once({"broken.jpg", "good.jpg", "later.jpg"}));
    }

    void filesRemovedDuringARunAreNotSent()
    {
        const QStringList paths = makeFiles(numbered(4));
        // Every PUT takes a while, so the user acts while 1.jpg is on its way.
        QVERIFY(fixture.fault({{QStringLiteral("path"), QStringLiteral("^/storage/uploads/")},
                               {QStringLiteral("delay_ms"), 300},
                               {QStringLiteral("count"), 100}}));
        // Set at the first matching signal. toggleSelection() switches, so a second pass through
        // the handler would undo the first.
        bool acted = false;
        connect(service.get(), &GalleryUploadService::uploadProgressChanged, this,
                [&](const UploadProgress &p) {
                    if (acted || p.fileName() != QStringLiteral("1.jpg") ||
                        p.status() != QStringLiteral("Uploading"))
                        return;
                    acted = true;
                    // A copy of the list, so the indexes stay valid after the deletion: at(1) is
                    // still 2.jpg when 3.jpg and 4.jpg are gone.
                    const auto pending = service->pendingUploads();
                    service->toggleSelection(pending.at(2)); // 3.jpg
                    service->toggleSelection(pending.at(3)); // 4.jpg
                    // Deletes what is ticked at this moment, 3.jpg and 4.jpg. 2.jpg must be ticked
                    // after this call, or it would be deleted with them.
                    service->deleteSelectedUploads();
                    // Ticked, not removed: it leaves the selection once it is uploaded.
                    service->toggleSelection(pending.at(1)); // 2.jpg
                });

        QVERIFY(waitForTask(service->uploadFiles(paths, gallery, false)));
        // Separates a handler that did not fire from a run that ignored what the handler did.
        QVERIFY(acted);
        // Checks the PUTs as well as the gallery: the removed files were not even sent.
        QCOMPARE(fixture.uploadLog(gallery, QStringLiteral("puts")), once({"1.jpg", "2.jpg"}));
        QCOMPARE(fixture.galleryNameCounts(gallery), once({"1.jpg", "2.jpg"}));
        QVERIFY(service->selectedUploads().isEmpty());
        QVERIFY(service->pendingUploads().isEmpty());
        QVERIFY(db->getAllPendingUploads(gallery).isEmpty());
        QCOMPARE(notifier->messagesTitled(QStringLiteral("Upload Complete")),
                 QStringList{QStringLiteral("Successfully uploaded 2 images")});
    }

    void aFileMissingDuringARunIsKeptAndSentWhenItIsBack()
    {
        const QStringList paths = makeFiles(numbered(3));
        const QString moved = paths[1] + QStringLiteral(".away");
        QVERIFY(fixture.fault({{QStringLiteral("path"), QStringLiteral("^/storage/uploads/")},
                               {QStringLiteral("delay_ms"), 300}}));
        // The slot runs while 1.jpg is being sent, so 2.jpg is gone before its turn comes. The
        // exists() test keeps a repeated signal for 1.jpg from renaming a second time.
        connect(service.get(), &GalleryUploadService::uploadProgressChanged, this,
                [&](const UploadProgress &p) {
                    if (p.fileName() == QStringLiteral("1.jpg") &&
                        p.status() == QStringLiteral("Uploading") && QFile::exists(paths[1]))
                        QFile::rename(paths[1], moved); // the card is pulled out
                });

        // One missing file makes the result false, but the run still goes on to 3.jpg.
        QVERIFY(!waitForTask(service->uploadFiles(paths, gallery, false)));
        QCOMPARE(fixture.galleryNameCounts(gallery), once({"1.jpg", "3.jpg"}));
        QCOMPARE(notifier->messagesTitled(QStringLiteral("Files Not Found")),
                 QStringList{QStringLiteral("The file 2.jpg was not found; it stays in the queue "
                                            "and is sent once it can be found again.")});
        QCOMPARE(pendingNames(gallery), QStringList{QStringLiteral("2.jpg")});
        QCOMPARE(service->pendingUploads().size(), 1);
        // The flag lets the list show why the file waits. It differs from a failed record, which a
        // resume leaves out.
        QVERIFY(service->pendingUploads().first().fileMissing);

        // Back again: the next resume sends it.
        QVERIFY(QFile::rename(moved, paths[1]));
        QVERIFY(waitForTask(service->resumeUploads(gallery)));
        QCOMPARE(fixture.galleryNameCounts(gallery), once({"1.jpg", "2.jpg", "3.jpg"}));
        QVERIFY(pendingNames(gallery).isEmpty());
    }

    void pauseDuringTheThirdAndResumeSendsTheRest()
    {
        const QStringList paths = makeFiles(numbered(5));
        // Pauses while the third file is already on its way. A pause does not break off the
        // current file, it keeps the next one from starting.
        connect(service.get(), &GalleryUploadService::uploadProgressChanged, this,
                [this](const UploadProgress &p) {
                    if (p.fileName() == QStringLiteral("3.jpg") &&
                        p.status() == QStringLiteral("Uploading"))
                        service->cancelUpload();
                });
        // A paused run still gives true, because none of its files failed. Use isCancelled() to
        // tell a pause from a completed run.
        QVERIFY(waitForTask(service->uploadFiles(paths, gallery, false)));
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
        // A resume counts its own files only: 4.jpg and 5.jpg make 2 of 2, not 5 of 5.
        QCOMPARE(progress.last(),
                 UploadProgress(2, 2, 1, QStringLiteral("Complete"), QStringLiteral("Finished")));
        const auto everyFile = once({"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"});
        // One PUT for each file shows that 3.jpg, which was under way at the pause, was not sent
        // again by the resume.
        QCOMPARE(fixture.uploadLog(gallery, QStringLiteral("puts")), everyFile);
        QCOMPARE(fixture.uploadLog(gallery, QStringLiteral("verified")), everyFile);
        QVERIFY(pendingNames(gallery).isEmpty());
    }

    // The service stops answering mid-run (venue Wi-Fi): the run waits with a countdown and
    // goes on by itself once it answers again; nothing is sent twice, the queue ends empty.
    void aDropOutWaitsAndGoesOnByItself()
    {
        QStringList paths =
            makeFiles({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
        // An empty file that is not a JPEG goes along as the fourth path. The checks expect it
        // neither in the gallery nor in the queue, and the run still has to end with true.
        paths << dir->filePath(QStringLiteral("skipped.png"));
        QFile(paths.last()).open(QIODevice::WriteOnly);
        // Short delays, set before the run starts, so the waiting phases pass quickly.
        service->setRetryDelays({100ms, 400ms});
        // Dropped more than once: the network layer quietly repeats a request whose reused
        // connection closed before any answer.
        QVERIFY(fixture.fault({{QStringLiteral("path"), QStringLiteral("events/images/verify")},
                               {QStringLiteral("drop"), true},
                               {QStringLiteral("count"), 6}}));
        // Created before the run, as a spy records only what is emitted after its construction.
        QSignalSpy waiting(service.get(), &GalleryUploadService::waitingForConnectionChanged);

        QVERIFY(waitForTask(service->uploadFiles(paths, gallery, false)));
        // At least one change into the waiting state and one out of it.
        QVERIFY(waiting.size() >= 2);
        // The waiting text arrives in the file name field of the progress value. Only its
        // beginning is compared, as the countdown changes the rest.
        QVERIFY(std::any_of(progress.cbegin(), progress.cend(), [](const UploadProgress &p) {
            return p.status() == u"Waiting" &&
                   p.fileName().startsWith(QStringLiteral("Waiting for the connection"));
        }));
        QVERIFY(!service->isWaitingForConnection());
        QVERIFY(pendingNames(gallery).isEmpty());
        QCOMPARE(fixture.galleryNameCounts(gallery), once({"a.jpg", "b.jpg", "c.jpg"}));
        QCOMPARE(fixture.uploadLog(gallery, QStringLiteral("verified")),
                 once({"a.jpg", "b.jpg", "c.jpg"}));
        QVERIFY(notifier->titles().contains(QStringLiteral("Upload Complete")));
    }

    // "Limit upload speed": a run of 20 seconds' worth of bytes at the cap takes no less, so
    // the link is never used above the cap (by more than the last tenth).
    void theSpeedLimitHolds()
    {
        // 2,000,000 bits divided by 8 are 250,000 bytes, or 0.25 MB, a second. The pattern for
        // paceLine() at the end therefore accepts 0.1 to 0.3 MB/s.
        constexpr double mbps = 2.0; // 250,000 bytes a second
        QStringList paths;
        qint64 bytes = 0;
        // The fixed seed gives the same pictures in each run, so the amount of data does not vary
        // between runs.
        QRandomGenerator noise(7);
        // Ends by size and not by number: files are added until there are at least 5,000,000
        // bytes, 20 seconds' worth at the cap.
        for (int i = 0; bytes < 5'000'000; ++i) {
            // Noise does not compress: each picture is about a megabyte.
            QImage image(900, 700, QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y) {
                // Format_RGB32 stores each pixel in 32 bits, the size of a QRgb, so a line can be
                // filled through this pointer. That is much faster than setPixel() for 630,000
                // pixels.
                auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    line[x] = noise.generate();
            }
            const QString path = dir->filePath(QStringLiteral("noise-%1.jpg").arg(i));
            QVERIFY(image.save(path, "JPEG", 95));
            // The size on disk is what counts, because these files are uploaded without
            // down-scaling.
            bytes += QFileInfo(path).size();
            paths << path;
        }
        UploadSpeedLimit::apply(mbps);
        // The limit is set through a static function and does not go away with the service in
        // cleanup(). The guard lifts it on an early return from a failed check too, or the later
        // tests would be slowed down.
        const auto unlimited = qScopeGuard([] { UploadSpeedLimit::apply(0); });
        QElapsedTimer clock;
        clock.start();
        // At the cap the bytes alone need 20 seconds, so the wait is set well above that.
        QVERIFY(waitForTask(service->uploadFiles(paths, gallery, false), 120s));
        const double seconds = double(clock.elapsed()) / 1000;
        // Megabits per second: 5,000,000 bytes are 40 Mbit, and over 20 seconds that gives 2.0.
        // With the tolerance of a tenth, the check fails if those bytes take less than about 18.2
        // seconds.
        const double rate = double(bytes) * 8 / 1e6 / seconds;
        qInfo("%lld bytes in %.1f s: %.2f Mbit/s against a cap of %.1f", bytes, seconds, rate,
              mbps);
        QVERIFY2(rate <= mbps * 1.1, qPrintable(QString::number(rate)));
        // After a few files the run tells its speed (the last file left no time to tell).
        QVERIFY2(QRegularExpression(QStringLiteral("^0\\.[1-3] MB/s$")).match(service->paceLine()).hasMatch(),
                 qPrintable(service->paceLine()));
        QCOMPARE(fixture.galleryNameCounts(gallery).size(), paths.size());
    }

    // While it waits, "Try now" tries at once and a pause ends the run with the files kept.
    void whileWaitingTryNowAndPause()
    {
        const QStringList paths = makeFiles({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
        // Longer than the 30 seconds the test waits for either run. A run that ends in time was
        // therefore moved on by tryNow() or cancelUpload(), not by the countdown running out.
        service->setRetryDelays({60s, 60s});
        QVERIFY(fixture.fault({{QStringLiteral("path"), QStringLiteral("events/images/upload")},
                               {QStringLiteral("drop"), true},
                               {QStringLiteral("count"), 2}}));
        // The task is kept instead of awaited at once, so the test can act during the run. It
        // advances whenever the event loop spins, as in the QTRY check below.
        auto run = service->uploadFiles(paths, gallery, false);
        QTRY_VERIFY_WITH_TIMEOUT(service->isWaitingForConnection(), 20000);
        // Must come before tryNow(): a drop that is still left would hit the new attempt and send
        // the run back into waiting.
        fixture.clearFaults();
        service->tryNow();
        QVERIFY(waitForTask(std::move(run), 30s));
        QCOMPARE(fixture.galleryNameCounts(gallery), once({"a.jpg", "b.jpg"}));

        const QStringList more = makeFiles({QStringLiteral("c.jpg"), QStringLiteral("d.jpg")});
        QVERIFY(fixture.fault({{QStringLiteral("path"), QStringLiteral("events/images/upload")},
                               {QStringLiteral("drop"), true},
                               {QStringLiteral("count"), 2}}));
        auto paused = service->uploadFiles(more, gallery, false);
        QTRY_VERIFY_WITH_TIMEOUT(service->isWaitingForConnection(), 20000);
        // Cancels while no file is on its way. The run has to leave its wait at once, as the
        // 60-second delay would outlast the wait below.
        service->cancelUpload();
        waitForTask(std::move(paused), 30s); // a paused run ends as a pause does
        QVERIFY(service->isCancelled());
        QVERIFY(!service->isWaitingForConnection());
        // Both files are still there and a.jpg and b.jpg are not, so the pause lost nothing and
        // the first run left nothing behind.
        QCOMPARE(pendingNames(gallery), (QStringList{QStringLiteral("c.jpg"), QStringLiteral("d.jpg")}));
    }

    void onlyOneGalleryUploadsAtATime()
    {
        const QString other = fixture.createGallery(QStringLiteral("other"));
        const QStringList paths =
            makeFiles({QStringLiteral("a.jpg"), QStringLiteral("x.jpg"), QStringLiteral("y.jpg")});
        // Keeps the first run busy with its first file.
        QVERIFY(fixture.fault({{QStringLiteral("path"), QStringLiteral("^/storage/uploads/")},
                               {QStringLiteral("delay_ms"), 1500}}));
        auto running = service->uploadFiles({paths[0]}, gallery, false);
        // Waits until the first file is really on its way. The delay of 1.5 seconds then keeps the
        // run busy during the calls below.
        QTRY_VERIFY(!progress.isEmpty() && progress.last().status() == QStringLiteral("Uploading"));
        QVERIFY(service->isUploading());

        QVERIFY(!waitForTask(service->uploadFiles({paths[1]}, other, false)));
        QCOMPARE(notifier->titles(), QStringList{QStringLiteral("Upload in Progress")});
        QCOMPARE(notifier->notices[0].message,
                 QStringLiteral("Cannot upload to multiple galleries simultaneously"));
        // A resume for another gallery is turned away like an upload, with a notice of its own;
        // that makes two.
        QVERIFY(!waitForTask(service->resumeUploads(other)));
        QCOMPARE(notifier->notices.size(), 2);
        // More files for the gallery that is uploading: nothing at all.
        QVERIFY(!waitForTask(service->uploadFiles({paths[2]}, gallery, false)));
        QCOMPARE(notifier->notices.size(), 2);
        // The refused calls recorded nothing, so a later resume will not send files the user was
        // told could not be uploaded.
        QVERIFY(db->getAllUploads(other).isEmpty());
        // The single record is a.jpg; y.jpg was turned away without being added to the running
        // upload.
        QCOMPARE(db->getAllUploads(gallery).size(), 1);
        // The refused calls must not switch the service to the other gallery while the first run
        // still goes on.
        QCOMPARE(service->currentGalleryId(), gallery);

        QVERIFY(waitForTask(std::move(running)));
        QCOMPARE(fixture.galleryNameCounts(gallery), once({"a.jpg"}));
        QVERIFY(fixture.galleryNameCounts(other).isEmpty());
    }

    void eachFileIsSentAsItWasRecorded()
    {
        // Larger than the width of 2600 expected below, so the size seen by the service shows
        // whether a copy or the original was sent.
        const QStringList paths = makeFiles({QStringLiteral("DSC_0042.JPG"),
                                             QStringLiteral("DSC_0043.jpeg"),
                                             QStringLiteral("DSC_0044.JPG")},
                                            3000, 2000);

        // A copy whose upload failed is deleted as well; the file stays queued.
        QVERIFY(fixture.fault(putFault(503)));
        QVERIFY(!waitForTask(service->uploadFiles({paths[0]}, gallery, true)));
        // Needed for the next check to mean something: listing a folder that does not exist also
        // gives an empty list.
        QVERIFY(QDir(copies()).exists());
        // Hidden files are included so that a leftover with a leading dot would be found too.
        QCOMPARE(QDir(copies()).entryList(QDir::Files | QDir::Hidden), QStringList());

        QVERIFY(waitForTask(service->uploadFiles({paths[1]}, gallery, true)));
        QCOMPARE(QDir(copies()).entryList(QDir::Files | QDir::Hidden), QStringList());

        // Recorded before the choice was kept with each file: sent as it is on disk.
        DbPendingUploads older;
        // Written to the queue directly and without setting downscale, as a record that says
        // nothing about the choice.
        older.fileName = QStringLiteral("DSC_0044.JPG");
        older.filePath = paths[2];
        older.galleryId = gallery;
        db->insertPendingUpload(older);
        // A resumed file keeps the choice it was recorded with.
        QVERIFY(waitForTask(service->resumeUploads(gallery)));

        QMap<QString, QJsonObject> raw;
        for (const QJsonValue &image : fixture.galleryImages(gallery))
            raw[image[QStringLiteral("file_name")].toString()] =
                image[QStringLiteral("raw_image")].toObject();
        // The service knows each image by the studio's file name, never by the copy's.
        QCOMPARE(raw.keys(), (QStringList{QStringLiteral("DSC_0042.JPG"),
                                          QStringLiteral("DSC_0043.jpeg"),
                                          QStringLiteral("DSC_0044.JPG")}));
        for (const char *name : {"DSC_0042.JPG", "DSC_0043.jpeg"}) {
            // The copy is 2600 wide and keeps the proportions: 2000 * 2600 / 3000 = 1733.3, so
            // 1733 high. DSC_0042.JPG went out in the resume, which shows that its choice was
            // stored with the record.
            QCOMPARE(raw[QLatin1String(name)][QStringLiteral("width")].toInt(), 2600);
            QCOMPARE(raw[QLatin1String(name)][QStringLiteral("height")].toInt(), 1733);
        }
        QCOMPARE(raw[QStringLiteral("DSC_0044.JPG")][QStringLiteral("width")].toInt(), 3000);
        QCOMPARE(QDir(copies()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // 1.jpg goes as it is; while it travels, the copy of 2.jpg is made on a worker that the
    // test holds. Then 2.jpg is not sent after all.
    void aCopyMadeAheadIsDeletedWhenItsFileIsNotSent_data()
    {
        // What the handler does once 1.jpg is uploaded. "exists" needs no action there, since the
        // test uploads 2.jpg beforehand and the service then refuses it.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("puts");
        QTest::addColumn<QStringList>("pending");
        QTest::addColumn<QString>("notice");
        QTest::newRow("paused") << "pause" << QStringList{"1.jpg"} << QStringList{"2.jpg", "3.jpg"}
                                << "Cancelled";
        QTest::newRow("removed") << "remove" << QStringList{"1.jpg", "3.jpg"} << QStringList()
                                 << "Deleted";
        // 2.jpg was uploaded before (that is its one PUT).
        QTest::newRow("already in the gallery")
            << "exists" << QStringList{"1.jpg", "2.jpg", "3.jpg"} << QStringList()
            << "Upload Warning";
    }

    void aCopyMadeAheadIsDeletedWhenItsFileIsNotSent()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, puts);
        QFETCH(QStringList, pending);
        QFETCH(QString, notice);
        const QStringList paths = makeFiles(numbered(2));
        // Told apart by size on the service, so a copy can never stand in for another file.
        const QString third = dir->filePath(QStringLiteral("3.jpg"));
        // The other files are 64 wide and this one is 80, small enough to keep its width when
        // copied. If the copy of 2.jpg were sent as 3.jpg, the last check would find 64.
        QVERIFY(writeJpeg(third, 80, 60));
        if (action == u"exists") {
            QVERIFY(waitForTask(service->uploadFiles({paths[1]}, gallery, false)));
            notifier->notices.clear();
        }
        // Each record keeps its own choice: only 2.jpg and 3.jpg are sent as copies.
        for (const auto &[path, downscale] :
             {std::pair{paths[0], false}, std::pair{paths[1], true}, std::pair{third, true}}) {
            // Inserted directly because uploadFiles() takes one down-scaling choice for all its
            // files, while this test needs different ones in the same run.
            DbPendingUploads record;
            record.fileName = QFileInfo(path).fileName();
            record.filePath = path;
            record.galleryId = gallery;
            record.downscale = downscale;
            db->insertPendingUpload(record);
        }

        // The one worker is busy until the test lets it go: the copy of 2.jpg waits for it.
        QSemaphore gate;
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        pool.start([&gate] { gate.acquire(); });
        bool released = false;
        const auto release = qScopeGuard([&] {
            // The pool is a local of this test, so the service has to let go of it before it is
            // destroyed; the service itself lives on until cleanup().
            service->setWorkerPool(nullptr);
            if (!released)
                gate.release();
        });
        service->setWorkerPool(&pool);

        bool stillPreparing = false;
        connect(service.get(), &GalleryUploadService::fileUploaded, this,
                [&](const UploadFileTimings &timings) {
                    // Later files emit this signal too; without the test, 3.jpg would open the
                    // gate a second time.
                    if (timings.fileName != u"1.jpg")
                        return;
                    if (action == u"pause") {
                        service->cancelUpload();
                    } else if (action == u"remove") {
                        for (const DbPendingUploads &r : service->pendingUploads())
                            if (r.fileNameText() == u"2.jpg")
                                service->deleteUploads({r});
                    }
                    // Posted to the event loop so that the run can first go on after the signal
                    // and reach the point where just the held copy keeps it open.
                    QTimer::singleShot(0, this, [&] {
                        // Everything else about this run is done: only the copy is awaited.
                        stillPreparing = service->isRunActive();
                        released = true;
                        // Lets the worker go on to the copy of 2.jpg. The copy is thus made after
                        // the file was paused, removed or found in the gallery, and still has to
                        // be deleted.
                        gate.release();
                    });
                });

        QVERIFY(waitForTask(service->resumeUploads(gallery)));
        QVERIFY(released);
        // Shows that the run stayed active while the copy was outstanding. If it had ended
        // earlier, the copy could appear after the folder was cleaned.
        QVERIFY(stillPreparing);
        QCOMPARE(notifier->titles(), QStringList{notice});
        QCOMPARE(fixture.uploadLog(gallery, QStringLiteral("puts")), once(puts));
        QCOMPARE(pendingNames(gallery), pending);
        QCOMPARE(QDir(copies()).entryList(QDir::Files | QDir::Hidden), QStringList());
        // In the row "paused" 3.jpg is not in the gallery, so the loop compares nothing there.
        for (const QJsonValue &image : fixture.galleryImages(gallery))
            if (image[QStringLiteral("file_name")].toString() == QStringLiteral("3.jpg"))
                QCOMPARE(image[QStringLiteral("raw_image")][QStringLiteral("width")].toInt(), 80);
    }

    void aResumeDuringThePauseWaitsForTheRunningFile()
    {
        const QStringList paths = makeFiles(numbered(6));
        // Every PUT takes a while, so the paused file is still going when the calls come in.
        QVERIFY(fixture.fault({{QStringLiteral("path"), QStringLiteral("^/storage/uploads/")},
                               {QStringLiteral("delay_ms"), 300},
                               {QStringLiteral("count"), 100}}));
        QStringList events;
        // Logs when runs start and end. Two runs that overlapped would show as start, start
        // instead of start, end.
        connect(service.get(), &GalleryUploadService::runStarted, this,
                [&] { events << QStringLiteral("start"); });
        connect(service.get(), &GalleryUploadService::runFinished, this,
                [&] { events << QStringLiteral("end"); });

        // Filled in by the handler, but held out here: the tasks outlive the handler and are
        // awaited after the first run. An empty optional also tells that the handler has not acted
        // yet.
        std::optional<QCoro::Task<bool>> resume;
        std::optional<QCoro::Task<bool>> drop;
        bool calledInWindow = false;
        connect(service.get(), &GalleryUploadService::uploadProgressChanged, this,
                [&](const UploadProgress &p) {
                    if (p.fileName() != QStringLiteral("3.jpg") ||
                        p.status() != QStringLiteral("Uploading") || resume)
                        return;
                    service->cancelUpload();
                    // The calls are made from the event loop, after the progress signal has
                    // returned, as a click of the user would be.
                    QTimer::singleShot(0, this, [&] {
                        // The window this test is about: the pause has been accepted, so
                        // isUploading() is already false, but the run still finishes 3.jpg.
                        calledInWindow = service->isRunActive() && !service->isUploading();
                        // The order of these two calls decides the outcome. The resume is first in
                        // line for the time after the run; the upload of 6.jpg then finds its
                        // gallery busy and gives false.
                        resume.emplace(service->resumeUploads(gallery));
                        drop.emplace(service->uploadFiles({paths[5]}, gallery, false));
                    });
                });

        // The first five files only; 6.jpg is kept for the call made during the pause.
        QVERIFY(waitForTask(service->uploadFiles(paths.mid(0, 5), gallery, false)));
        QVERIFY(calledInWindow);
        QVERIFY(resume && drop);
        QVERIFY(waitForTask(std::move(*resume)));
        // The resume took the slot first; the drop met a running upload of its own gallery.
        QVERIFY(!waitForTask(std::move(*drop)));
        // Two runs one after the other: the paused one and the resume. The rejected call started
        // none.
        QCOMPARE(events, (QStringList{QStringLiteral("start"), QStringLiteral("end"),
                                      QStringLiteral("start"), QStringLiteral("end")}));
        const auto fiveOnce = once({"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"});
        // 3.jpg has one PUT, so the resume waited for the file under way and did not send it in
        // parallel.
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
        // The same window as in the test before, but with a new upload and no resume in front of
        // it, so this time the upload gets its turn.
        std::optional<QCoro::Task<bool>> drop;
        connect(service.get(), &GalleryUploadService::uploadProgressChanged, this,
                [&](const UploadProgress &p) {
                    if (p.fileName() != QStringLiteral("2.jpg") ||
                        p.status() != QStringLiteral("Uploading") || drop)
                        return;
                    service->cancelUpload();
                    QTimer::singleShot(
                        0, this, [&] { drop.emplace(service->uploadFiles({paths[3]}, gallery, false)); });
                });

        QVERIFY(waitForTask(service->uploadFiles(paths.mid(0, 3), gallery, false)));
        QVERIFY(drop);
        // The task gives true: an upload called during the pause is held back until the run has
        // ended, not refused.
        QVERIFY(waitForTask(std::move(*drop)));
        QCOMPARE(events, (QStringList{QStringLiteral("start"), QStringLiteral("end"),
                                      QStringLiteral("start"), QStringLiteral("end")}));
        // The new run sends its own file alone. 3.jpg, left over from the pause, is not picked up
        // and waits for a resume.
        QCOMPARE(fixture.galleryNameCounts(gallery), once({"1.jpg", "2.jpg", "4.jpg"}));
        QCOMPARE(pendingNames(gallery), QStringList{QStringLiteral("3.jpg")});
        // The pending list still offers the paused file next to nothing else.
        QCOMPARE(service->pendingUploads().size(), 1);
    }
};

// Creates a QCoreApplication, so the tests have the event loop they need but no display. The class
// with Q_OBJECT is defined in a .cpp file, which is why the moc output has to be included after
// it.
QTEST_GUILESS_MAIN(UploadServiceTest)
#include "UploadServiceTest.moc"
