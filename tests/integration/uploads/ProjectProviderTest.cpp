// The gallery-image, upload and selection calls against the real stand-in service: paths,
// bodies and the success rule of each.

#include "UploadServiceFixture.h"
#include "UploadTestSupport.h"
#include "data/api/ApiClient.h"
#include "data/projects/ProjectRepository.h"
#include "support/TaskWait.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace pivra;
using namespace pivra::test;

class ProjectProviderTest : public QObject
{
    Q_OBJECT

    UploadServiceFixture fixture;
    // Shared by the test functions and deleted with its contents when the test object goes. Each
    // test writes its own file name, and none.jpg must stay unwritten because one case relies on
    // it being absent.
    QTemporaryDir dir;
    // Declaration order matters from here on. Members are destroyed in reverse, so the
    // repositories go first, then the provider, then the clients and last the token source, and no
    // raw pointer passed along in initTestCase outlives its target.
    std::unique_ptr<FixedTokenSource> tokens;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<ApiClient> deadClient;
    std::unique_ptr<ApiProjectProvider> provider;
    std::unique_ptr<ProjectRepository> repository;
    std::unique_ptr<ProjectRepository> deadRepository;
    // Snapshot of the service's seeded ids, read once in initTestCase. It does not follow changes
    // the tests make later.
    QJsonObject state;

    // Looks up a seeded id by key. A missing or non-string value gives an empty string rather than
    // a failure, so a mistyped key only shows up in the call that uses it.
    QString seeded(const char *key) const
    {
        return state.value(QString::fromLatin1(key)).toString();
    }

    // Builds a fault for one sub-path of a selection gallery, whatever the gallery id. With tail
    // "lock" the pattern is gallery-selection/[^/]+/lock, where [^/]+ stands for exactly one path
    // segment.
    QJsonObject selectionFault(const QString &tail, int status, const QJsonObject &body) const
    {
        return {{QStringLiteral("path"), QStringLiteral("gallery-selection/[^/]+/") + tail},
                {QStringLiteral("status"), status},
                {QStringLiteral("body"), body}};
    }

private Q_SLOTS:
    // Runs once before the test functions; if a check fails here, Qt Test skips them. The service
    // must be started first, since the state, the access token and the base address are all taken
    // from it.
    void initTestCase()
    {
        QVERIFY(fixture.start());
        state = fixture.service.dev("GET", QStringLiteral("state")).json.object();
        tokens = std::make_unique<FixedTokenSource>(fixture.access);
        client = std::make_unique<ApiClient>(fixture.service.baseUrl());
        client->setTokenSource(tokens.get());
        provider = std::make_unique<ApiProjectProvider>(client.get());
        // Gets a plain pointer, so the provider stays owned by this class. The dead repository
        // below is handed its provider as a unique_ptr instead.
        repository = std::make_unique<ProjectRepository>(provider.get());
        // Nothing listens on port 9: every request fails without an answer.
        deadClient =
            std::make_unique<ApiClient>(QUrl(QStringLiteral("http://127.0.0.1:9/api/v5/")));
        deadRepository = std::make_unique<ProjectRepository>(
            std::make_unique<ApiProjectProvider>(deadClient.get()));
    }

    // Qt Test calls this after each test function and each data row, even a failed one, so a fault
    // left unused cannot leak into the next.
    void cleanup() { fixture.clearFaults(); }

    void galleryImagesComePageByPage()
    {
        const QString gallery = seeded("digital_gallery_id");
        const auto first = waitForTask(repository->getGalleryImages(gallery, 0, 4));
        QVERIFY(first.success);
        QCOMPARE(first.data->limit, 4);
        QCOMPARE(first.data->results.size(), 4);
        // More than eight images means that offsets 0 and 4 both give full pages of four and that
        // a further page remains.
        QVERIFY(first.data->count > 8);
        const auto second = waitForTask(repository->getGalleryImages(gallery, 4, 4));
        QCOMPARE(second.data->offset, 4);
        // Different first ids show that the offset really reached the service; if it were ignored,
        // both pages would start with the same image.
        QVERIFY(second.data->results.first().id != first.data->results.first().id);
        QVERIFY(first.data->results.first().small->url->startsWith(QStringLiteral("http")));

        // An id cannot smuggle in query keys of its own.
        const auto odd = waitForTask(
            repository->getGalleryImages(gallery + QStringLiteral("&gallery_id=x"), 0, 4));
        QVERIFY(!odd.success);
    }

    // Each setting is sent alone and the answer is the whole gallery record, so a later answer
    // also shows whether an earlier setting survived. A new gallery is used to leave the seeded
    // ones as they are.
    void gallerySettingsChangeOneKeyEach()
    {
        const QString gallery = fixture.createGallery(QStringLiteral("settings"));
        auto published = waitForTask(repository->updateGalleryStatus(gallery, false));
        QVERIFY(published.success);
        QCOMPARE(published.data->isPublished, false);
        auto watermark = waitForTask(repository->updateGalleryWatermarkStatus(gallery, true));
        QCOMPARE(watermark.data->enableWatermark, true);
        // Still false from the previous call: changing the watermark must not reset the published
        // flag.
        QCOMPARE(watermark.data->isPublished, false);
        auto original = waitForTask(repository->updateUploadImageQualityStatus(gallery, true));
        QCOMPARE(original.data->uploadOriginal, true);
        QCOMPARE(original.data->id, gallery);

        const auto missing =
            waitForTask(repository->updateGalleryStatus(QStringLiteral("no-such-gallery"), true));
        QVERIFY(!missing.success);
        // An unknown gallery comes back as a typed error inside the result; nothing is thrown,
        // because the service did answer.
        QCOMPARE(missing.error->type(), ErrorType::notFound);
    }

    // The update calls return only a bool, so their effect is checked by reading the record again
    // through photoSelectionInfo.
    void photoSelectionSettingsAndPages()
    {
        const QString album = seeded("photo_selection_gallery_id");
        const auto info = waitForTask(repository->photoSelectionInfo(album));
        QVERIFY(info.success);
        QVERIFY(info.data->maxSelections);
        QCOMPARE(info.data->selectedImagesCount, 12);

        QVERIFY(waitForTask(repository->updatePhotoSelectionMaxCount(album, 25)));
        QVERIFY(waitForTask(repository->updatePhotoSelectionAutoLockStatus(album, false)));
        QCOMPARE(waitForTask(repository->photoSelectionInfo(album)).data->autoLock, false);
        // Auto-lock was just switched off and seen as false, so the true read below must come from
        // this call and not from the seeded value.
        QVERIFY(waitForTask(repository->updatePhotoSelectionAutoLockStatus(album, true)));
        QVERIFY(waitForTask(repository->updatePhotoSelectionLockStatus(album, true)));
        // One read after three kinds of update: 25, auto-lock and lock must all hold together,
        // which shows that no call overwrote another's field.
        auto after = waitForTask(repository->photoSelectionInfo(album));
        QCOMPARE(after.data->maxSelections, 25);
        QCOMPARE(after.data->autoLock, true);
        QCOMPARE(after.data->isLocked, true);
        // Unlocks the shared album again, which also covers the way back from locked to unlocked.
        QVERIFY(waitForTask(repository->updatePhotoSelectionLockStatus(album, false)));
        QCOMPARE(waitForTask(repository->photoSelectionInfo(album)).data->isLocked, false);

        const auto page = waitForTask(repository->getSelectedImages(album, 0));
        QVERIFY(page.success);
        // The call names only an offset, so 50 is the default page size. The 12 selected images
        // fit in one page, matching selectedImagesCount above.
        QCOMPARE(page.data->limit, 50);
        QCOMPARE(page.data->results.size(), 12);
        QCOMPARE(page.data->results.first().image, page.data->results.first().imageDetails.id);

        // Not a photo-selection gallery: the service answers 404, the flag call false.
        QVERIFY(!waitForTask(
            repository->updatePhotoSelectionMaxCount(seeded("digital_gallery_id"), 5)));
    }

    // Bool calls judge the HTTP status and ignore the body, while calls that return a record also
    // read the body's result flag.
    void flagCallsLookAtTheStatusOnly()
    {
        const QString album = seeded("photo_selection_gallery_id");
        const QJsonObject refused{{QStringLiteral("result"), false},
                                  {QStringLiteral("message"), QStringLiteral("no")}};
        QVERIFY(fixture.fault(selectionFault(QStringLiteral("max-count"), 200, refused)));
        // True although the body says result false, because the status is 200.
        QVERIFY(waitForTask(repository->updatePhotoSelectionMaxCount(album, 30)));
        QVERIFY(fixture.fault(selectionFault(QStringLiteral("lock"), 201, {})));
        // A 201 counts as false even though it is in the 2xx range.
        QVERIFY(!waitForTask(repository->updatePhotoSelectionLockStatus(album, true)));
        // The same body makes a record call an error.
        QVERIFY(
            fixture.fault({{QStringLiteral("path"), QStringLiteral("gallery-selection/[^/]+/?$")},
                           {QStringLiteral("status"), 200},
                           {QStringLiteral("body"), refused}}));
        // The pattern ends right after the gallery id, so it matches the record's own path and not
        // max-count or lock.
        const auto info = waitForTask(repository->photoSelectionInfo(album));
        QVERIFY(!info.success);
        QCOMPARE(info.error->type(), ErrorType::businessLogicError);
    }

    // Covers both ways to fail: a refusal by the service and no answer at all. Either gives false,
    // unlike the calls in callsWithoutAnAnswerThrowToTheCaller.
    void deleteAndReorderAnswerFalseInsteadOfThrowing()
    {
        const QString gallery = seeded("small_gallery_id");
        const auto before =
            waitForTask(repository->getGalleryImages(gallery, 0, 100)).data->results;
        // Three images are needed because each index has its own role: 2 is moved, 0 is deleted
        // and 1 is kept for the dead repository.
        QVERIFY(before.size() >= 3);
        QVERIFY(waitForTask(repository->reorderGalleryImages(*before[2].id, 1)));
        const auto reordered =
            waitForTask(repository->getGalleryImages(gallery, 0, 100)).data->results;
        // Positions count from 1: moving the third image to position 1 makes it the first result.
        QCOMPARE(reordered.first().id, before[2].id);

        QVERIFY(waitForTask(repository->deleteGalleryImages({*before[0].id})));
        // The size of the earlier list can stand for the total only while the gallery fits in the
        // 100 images asked for.
        QCOMPARE(waitForTask(repository->getGalleryImages(gallery, 0, 100)).data->count,
                 before.size() - 1);
        QVERIFY(!waitForTask(repository->deleteGalleryImages({QStringLiteral("no-such-image")})));
        QVERIFY(!waitForTask(repository->reorderGalleryImages(QStringLiteral("no-such-image"), 1)));

        // This image still exists in the service, so the false comes from the connection and not
        // from an unknown id.
        QVERIFY(!waitForTask(deadRepository->deleteGalleryImages({*before[1].id})));
        QVERIFY(!waitForTask(deadRepository->reorderGalleryImages(*before[1].id, 1)));
    }

    // The order is fixed: the first call yields both the address for the bytes and the temporary
    // id that the confirmation needs.
    void anUploadGoesAddressThenBytesThenConfirmation()
    {
        const QString gallery = fixture.createGallery(QStringLiteral("provider upload"));
        const QString path = dir.filePath(QStringLiteral("one.jpg"));
        QVERIFY(writeJpeg(path));
        const auto address = waitForTask(
            repository->generateGalleryPreSignedUrl({QStringLiteral("one.jpg"), gallery}));
        QVERIFY(address.success);
        QVERIFY(!address.data->tempImageId.isEmpty());
        QVERIFY(address.data->uploadUrl.startsWith(fixture.service.rootUrl().toString()));
        QVERIFY(waitForTask(repository->uploadGalleryImage(address.data->uploadUrl, path)));
        const auto confirmed =
            waitForTask(repository->verifyGalleryUpload(address.data->tempImageId));
        QVERIFY(confirmed.success);
        QVERIFY(confirmed.data->processingStarted);
        // The stored bytes are the file's bytes.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto images = fixture.galleryImages(gallery);
        QCOMPARE(images.size(), 1);
        QCOMPARE(images[0][QStringLiteral("raw_image")][QStringLiteral("size")].toInteger(),
                 file.size());

        // A second request with the same file name in the same gallery is refused at the address
        // step, before any bytes are sent.
        const auto again = waitForTask(
            repository->generateGalleryPreSignedUrl({QStringLiteral("one.jpg"), gallery}));
        QVERIFY(!again.success);
        QCOMPARE(again.errorCode, QStringLiteral("GALLERY_IMAGE_EXISTS"));
    }

    // Only 200 and 204 count as stored. Another success status such as 201 gives false, and an
    // error status throws.
    void theStoragesAnswerDecidesThePut_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("outcome"); // 1 true, 0 false, -1 throws
        QTest::newRow("200") << 200 << 1;
        QTest::newRow("204") << 204 << 1;
        QTest::newRow("201") << 201 << 0;
        QTest::newRow("403") << 403 << -1;
        QTest::newRow("500") << 500 << -1;
    }

    void theStoragesAnswerDecidesThePut()
    {
        QFETCH(int, status);
        QFETCH(int, outcome);
        const QString path = dir.filePath(QStringLiteral("put.jpg"));
        QVERIFY(writeJpeg(path));
        // A new gallery for each row, because a second put.jpg in the same gallery would be
        // refused an address.
        const QString gallery = fixture.createGallery(QStringLiteral("put"));
        const auto address = waitForTask(
            repository->generateGalleryPreSignedUrl({QStringLiteral("put.jpg"), gallery}));
        QVERIFY(address.success);
        // The 200 row installs no fault, so there the service's own storage gives the answer.
        if (status != 200)
            QVERIFY(fixture.fault({{QStringLiteral("path"), QStringLiteral("^/storage/uploads/")},
                                   {QStringLiteral("method"), QStringLiteral("PUT")},
                                   {QStringLiteral("status"), status}}));
        try {
            const bool sent =
                waitForTask(repository->uploadGalleryImage(address.data->uploadUrl, path));
            // A bool converts to 0 or 1, so a row expecting -1 fails here if the call returns
            // instead of throwing.
            QCOMPARE(int(sent), outcome);
        } catch (const TransportError &e) {
            QCOMPARE(outcome, -1);
            QCOMPARE(e.kind(), TransportError::Kind::BadResponse);
            // The exception must carry the reply, so that a caller can tell a 403 from a 500.
            QVERIFY(e.reply());
            QCOMPARE(e.reply()->status, status);
        }
    }

    void aPutThatTimesOutThrowsAndLeavesNothingBehind()
    {
        // The time-out resumes the upload from inside Qt's abort() of the reply; nothing the
        // upload owns may be gone when Qt returns there (checked by the sanitizer build).
        ApiClient impatient(fixture.service.baseUrl(),
                            HttpTimeouts{std::chrono::seconds(5), std::chrono::milliseconds(300)});
        // The client and repository are local, with the repository declared second so that it is
        // destroyed before the client it points to.
        impatient.setTokenSource(tokens.get());
        ProjectRepository quick(std::make_unique<ApiProjectProvider>(&impatient));
        const QString path = dir.filePath(QStringLiteral("slow.jpg"));
        QVERIFY(writeJpeg(path));
        const QString gallery = fixture.createGallery(QStringLiteral("slow"));
        const auto address =
            waitForTask(quick.generateGalleryPreSignedUrl({QStringLiteral("slow.jpg"), gallery}));
        QVERIFY(address.success);
        // The answer is held back 3000 ms against a limit of 300 ms, so the time-out comes first
        // by a wide margin.
        QVERIFY(fixture.fault({{QStringLiteral("path"), QStringLiteral("^/storage/uploads/")},
                               {QStringLiteral("method"), QStringLiteral("PUT")},
                               {QStringLiteral("delay_ms"), 3000}}));
        try {
            waitForTask(quick.uploadGalleryImage(address.data->uploadUrl, path));
            // Reached on either true or false, since only an exception is accepted here.
            QFAIL("the slow PUT was not given up");
        } catch (const TransportError &e) {
            QCOMPARE(e.kind(), TransportError::Kind::ReceiveTimeout);
        }
        // Runs pending deleteLater() deletions now, while the test is still active, so that a late
        // use of a deleted object shows up here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // The file is still there to be sent again, and the next PUT goes through.
        QVERIFY(QFile::exists(path));
        // Uses the same client, address and 300 ms limit, so it also shows that the time-out left
        // the client usable. It passes only if the delay no longer applies to a second PUT.
        QVERIFY(waitForTask(quick.uploadGalleryImage(address.data->uploadUrl, path)));
    }

    // Covers a clear-text address on another host, an empty address, a missing local file and a
    // port where nothing listens. All of them throw rather than return false, which is kept for an
    // unexpected success status.
    void aPutThatCannotBeSentThrows()
    {
        const QString path = dir.filePath(QStringLiteral("p.jpg"));
        QVERIFY(writeJpeg(path));
        // Never in clear text to another machine.
        QVERIFY_THROWS_EXCEPTION(TransportError,
                                 waitForTask(repository->uploadGalleryImage(
                                     QStringLiteral("http://storage.example.com/u/1"), path)));
        QVERIFY_THROWS_EXCEPTION(TransportError,
                                 waitForTask(repository->uploadGalleryImage(QString(), path)));
        const QString url =
            fixture.service.rootUrl().toString() + QStringLiteral("storage/uploads/x");
        QVERIFY_THROWS_EXCEPTION(TransportError,
                                 waitForTask(repository->uploadGalleryImage(
                                     url, dir.filePath(QStringLiteral("none.jpg")))));
        QVERIFY_THROWS_EXCEPTION(TransportError,
                                 waitForTask(repository->uploadGalleryImage(
                                     QStringLiteral("http://127.0.0.1:9/u"), path)));
    }

    // With no answer there is no status or body to build a result from, so even the lock call,
    // which otherwise returns a bool, throws.
    void callsWithoutAnAnswerThrowToTheCaller()
    {
        QVERIFY_THROWS_EXCEPTION(TransportError,
                                 waitForTask(deadRepository->generateGalleryPreSignedUrl(
                                     {QStringLiteral("a.jpg"), QStringLiteral("g")})));
        QVERIFY_THROWS_EXCEPTION(
            TransportError, waitForTask(deadRepository->verifyGalleryUpload(QStringLiteral("t"))));
        QVERIFY_THROWS_EXCEPTION(
            TransportError, waitForTask(deadRepository->photoSelectionInfo(QStringLiteral("g"))));
        QVERIFY_THROWS_EXCEPTION(
            TransportError,
            waitForTask(deadRepository->updatePhotoSelectionLockStatus(QStringLiteral("g"), true)));
    }
};

// Runs the tests under a QCoreApplication, which supplies the event loop without needing a
// display. The moc include below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ProjectProviderTest)
#include "ProjectProviderTest.moc"
