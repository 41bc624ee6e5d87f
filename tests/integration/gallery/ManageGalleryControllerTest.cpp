// The gallery screen's controller against the real stand-in service: paging, order, deletion,
// settings, the resume prompt and the mirror of the upload queue.

#include "app/gallery/ManageGalleryController.h"
#include "QueueFileFaults.h"
#include "UploadServiceFixture.h"
#include "UploadTestSupport.h"
#include "app/kit/AppDialogs.h"
#include "app/navigation/Navigator.h"
#include "app/projects/ManageProjectController.h"
#include "core/Async.h"
#include "core/Registry.h"
#include "data/api/ApiClient.h"
#include "data/projects/ProjectRepository.h"
#include "services/uploads/DbController.h"
#include "services/uploads/GalleryUploadService.h"
#include "support/ApiRequestLog.h"
#include "support/TaskWait.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace pivra;
using namespace pivra::test;
using namespace std::chrono_literals;

// The test methods share one service, one upload queue and one GalleryUploadService, and Qt Test
// runs them in the order they are declared. Pictures added to a demo gallery therefore stay for
// the later tests, so most tests create a gallery of their own. Controllers are built per test and
// borrow the shared objects as raw pointers, so they have to go before these do.
class ManageGalleryControllerTest : public QObject
{
    Q_OBJECT

    UploadServiceFixture fixture;
    QTemporaryDir dir;
    // The order of these members matters: they are destroyed from the last to the first. The
    // upload service is handed raw pointers to the queue and the notifier, and the client one to
    // the token source, so each of these is declared before its user.
    std::unique_ptr<FixedTokenSource> tokens;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<DbController> db;
    std::unique_ptr<RecordingNotifier> notifier;
    std::unique_ptr<GalleryUploadService> service;
    std::unique_ptr<ProjectRepository> repository;
    QJsonObject state;
    ApiRequestLog requests;

    // Short waits keep the tests quick, and several tests depend on their size: a fixed wait of
    // 100 ms is longer than both the pause between pages and the refresh delay, and a run has to
    // last longer than maxWait to show pictures before its end.
    static ManageGalleryController::Timings fast()
    {
        return {.pagePause = 20ms, .refreshDelay = 50ms, .quietTime = 300ms, .maxWait = 1000ms};
    }

    // The gallery as the service describes it, the way the project screen hands it over.
    Gallery galleryRecord(const QString &id) const
    {
        const auto reply = fixture.service.request(
            "GET", fixture.api(QStringLiteral("events/galleries/%1/").arg(id)), {},
            fixture.access.toUtf8());
        return Gallery::fromJson(reply.json.object());
    }

    // Returns as soon as onInit() has started the load, so callers wait for isLoading() to turn
    // false before they look at the images. The gallery record is fetched anew for each call,
    // which means that settings patched beforehand are already in it. The type travels as text, as
    // in a route's parameters.
    std::unique_ptr<ManageGalleryController> open(const QString &galleryId, int type = 1)
    {
        auto controller = std::make_unique<ManageGalleryController>(
            QVariant::fromValue(galleryRecord(galleryId)),
            QVariantMap{{QStringLiteral("type"), QString::number(type)}}, repository.get(),
            service.get(), notifier.get(), fast());
        controller->onInit();
        return controller;
    }

    // The offsets of the image pages asked for, in order (each checked to ask for 100).
    QList<qint64> pageOffsets(const QString &galleryId) const
    {
        // The pattern is tied to the start of an entry and to the line break after the limit, so
        // an address with further parameters does not match. A page asked for with another limit
        // is left out of the list, and the test sees it as a gap in the offsets.
        static const QRegularExpression line(QStringLiteral(
            "^Url:events/gallery-images\\?gallery_id=([^&]+)&offset=(\\d+)&limit=(\\d+)\\n"));
        QList<qint64> offsets;
        for (const QString &request : requests.entries()) {
            const auto match = line.match(request);
            if (match.hasMatch() && match.captured(1) == galleryId && match.captured(3) == u"100")
                offsets << match.captured(2).toLongLong();
        }
        return offsets;
    }

    // All files land in the one temporary folder, so tests use names that no other test uses. The
    // default size is small for speed; only the down-scaling test asks for large pictures.
    QStringList makeFiles(const QStringList &names, int width = 64, int height = 48) const
    {
        QStringList paths;
        for (const QString &name : names) {
            const QString path = dir.filePath(name);
            writeJpeg(path, width, height);
            paths << path;
        }
        return paths;
    }

    // Patches the service directly, past the controllers and their repository, so a screen that is
    // already open does not learn of the change. Call it before open().
    void setGallery(const QString &id, const QString &key, bool value) const
    {
        fixture.service.request("PATCH",
                                fixture.api(QStringLiteral("events/galleries/%1/").arg(id)),
                                {{key, value}}, fixture.access.toUtf8());
    }

    // Names in the order in which the service returns them, for comparison with localNames(),
    // which reads the screen's own model. Comparing both shows that a change arrived on each side.
    QStringList serverNames(const QString &galleryId) const
    {
        QStringList names;
        for (const QJsonValue &image : fixture.galleryImages(galleryId))
            names << image.toObject().value(QStringLiteral("file_name")).toString();
        return names;
    }

    static QStringList localNames(const GalleryImageListModel *model)
    {
        QStringList names;
        for (int i = 0; i < model->count(); ++i)
            names << model->fileNameAt(i);
        return names;
    }

    // A new gallery holding the given files, uploaded through the upload queue.
    QString galleryWith(const QString &name, const QStringList &files)
    {
        // A failed upload only logs a warning, because QVERIFY returns without a value and cannot
        // stand in a function that returns a QString. The test then fails at its first check of
        // the images. Without files the gallery stays empty and no run is started.
        const QString id = fixture.createGallery(name);
        if (!files.isEmpty() &&
            !waitForTask(service->uploadFiles(makeFiles(files), id, false), 60s))
            qWarning() << "setting up" << name << "failed";
        return id;
    }

    static DialogRequest *requestOf(const QSignalSpy &opened, int i = 0)
    {
        // The dialog's parameters are the third argument of the signal, a map that holds the
        // request object. Callers first make sure that the spy has recorded a dialog, since at()
        // needs a valid index.
        return opened.at(i).at(2).toMap().value(QStringLiteral("request")).value<DialogRequest *>();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The service has to run first: the state, the access token and the base address used
        // below are read from the fixture after its start.
        QVERIFY(fixture.start());
        state = fixture.service.dev("GET", QStringLiteral("state")).json.object();
        tokens = std::make_unique<FixedTokenSource>(fixture.access);
        client = std::make_unique<ApiClient>(fixture.service.baseUrl());
        client->setTokenSource(tokens.get());
        db = std::make_unique<DbController>(dir.filePath(QStringLiteral("queue")));
        // The queue is opened before the upload service gets its pointer, so the service is never
        // given a queue that failed to open.
        QVERIFY(db->initDatabase());
        notifier = std::make_unique<RecordingNotifier>();
        // The upload service owns a repository of its own, while the screens share the one made
        // below. Both send through the same client and so use the same token.
        service = std::make_unique<GalleryUploadService>(
            std::make_unique<ProjectRepository>(std::make_unique<ApiProjectProvider>(client.get())),
            db.get(), notifier.get());
        service->setFinishPause(20ms);
        service->setWorkingFolder(dir.filePath(QStringLiteral("copies")));
        repository =
            std::make_unique<ProjectRepository>(std::make_unique<ApiProjectProvider>(client.get()));
        requests.start();
    }

    void init()
    {
        // Qt Test calls init() before every test and every data row, so counts such as "one error
        // notice" or "one reorder request" cover only the current one.
        requests.clear();
        notifier->notices.clear();
    }

    void cleanup()
    {
        // Faults go first, so that a run still under way is not slowed or refused by them while it
        // is waited for. Waiting for its end keeps a run left over by a failed test from sending
        // files, or raising notices, in the next one. The check for an active run comes before the
        // wait because an idle service would emit nothing and the wait would time out.
        fixture.clearFaults();
        if (service->isRunActive()) {
            QSignalSpy finished(service.get(), &GalleryUploadService::runFinished);
            QVERIFY(finished.wait(30000));
        }
    }

    void cleanupTestCase()
    {
        requests.stop();
        // A settings row that fails halfway leaves its project workspace in the registry. It is
        // cleared here, while the repository whose pointer the workspace was given still exists.
        ServiceRegistry::instance().clear();
    }

    void imagesArePagedAHundredAtATimeUntilTheEnd()
    {
        // The demo gallery has 300 pictures; 50 go, leaving 250.
        const QString digital = state.value(QStringLiteral("digital_gallery_id")).toString();
        const QJsonArray all = fixture.galleryImages(digital);
        QCOMPARE(all.size(), 300);
        QJsonArray gone;
        // Indexes 250 to 299 are collected, the last 50, so the first 250 entries of the list read
        // above remain valid for the comparison further down.
        for (qsizetype i = 250; i < all.size(); ++i)
            gone.append(all.at(i).toObject().value(QStringLiteral("id")));
        QCOMPARE(fixture.service
                     .request("POST",
                              fixture.api(QStringLiteral("events/gallery-images/bulk-delete/")),
                              {{QStringLiteral("image_ids"), gone}}, fixture.access.toUtf8())
                     .status,
                 200);
        requests.clear();

        auto controller = open(digital);
        QVERIFY(controller->isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!controller->isLoading(), 30000);
        // 250 pictures make pages of 100, 100 and 50. The third page is not full, so the load ends
        // there and no request with offset 300 follows.
        QCOMPARE(pageOffsets(digital), (QList<qint64>{0, 100, 200}));
        QCOMPARE(controller->uploadedImages()->count(), 250);
        // The last picture has the same id as entry 249 of the service's list, so the pages were
        // joined in order with none lost or doubled.
        QCOMPARE(controller->uploadedImages()->imageIdAt(249),
                 all.at(249).toObject().value(QStringLiteral("id")).toString());
        QVERIFY(controller->initialLoadComplete());
        QVERIFY(!controller->isPageLoading());
        // Pictures of the first load are not new ones; that list is for uploads that arrive while
        // the screen is open.
        QCOMPARE(controller->newlyUploadedImages()->count(), 0);

        // An empty gallery: one request.
        const QString empty = fixture.createGallery(QStringLiteral("empty"));
        auto second = open(empty);
        QTRY_VERIFY(!second->isLoading());
        // Five times the 20 ms pause between pages.
        QTest::qWait(100); // a further page would have been asked for by now
        QCOMPARE(pageOffsets(empty), (QList<qint64>{0}));
        QCOMPARE(second->uploadedImages()->count(), 0);
    }

    void aRouteWithoutAGalleryShowsGalleryNotFound()
    {
        // The spy is connected before onInit(), so a dialog opened during that call is recorded
        // too.
        QSignalSpy opened(Navigator::instance(), &Navigator::dialogOpened);
        // The route hands over a plain text where a Gallery is expected, so there is no gallery id
        // to load anything with.
        ManageGalleryController controller(QVariant(QStringLiteral("not a gallery")), {},
                                           repository.get(), service.get(), notifier.get(), fast());
        controller.onInit();
        QTRY_COMPARE(opened.size(), 1);
        DialogRequest *request = requestOf(opened);
        QVERIFY(request);
        QCOMPARE(request->title(), QStringLiteral("Sorry!"));
        QCOMPARE(request->message(), QStringLiteral("Gallery not found"));
        QCOMPARE(request->positiveButtonText(), QStringLiteral("Ok"));
        request->choosePositive();
        QTest::qWait(100);
        QVERIFY(controller.isLoading()); // stays on its loading indicator
        QVERIFY(!controller.hasGallery());
        // No request was sent at all, neither before nor after the dialog was answered.
        QVERIFY(requests.lines().isEmpty());
    }

    void aTileMovedPastTheEndGoesLastAndSendsItsPosition()
    {
        const QString gallery = galleryWith(
            QStringLiteral("reorder"),
            {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
        auto controller = open(gallery);
        QTRY_VERIFY(!controller->isLoading());
        QCOMPARE(localNames(controller->uploadedImages()),
                 (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"),
                              QStringLiteral("c.jpg")}));
        // The id is taken before the move, since index 0 belongs to another picture afterwards.
        const QString movedId = controller->uploadedImages()->imageIdAt(0);
        requests.clear();

        controller->reorderImages(1, 1); // nothing to do
        // Index 5 lies past the last of three tiles, so a.jpg goes to the end: a, b, c becomes b,
        // c, a. The position sent is 3, the number of tiles, not the 5 that was asked for.
        controller->reorderImages(0, 5);
        // Compared without waiting: the screen's own list changes within the call, while the
        // service's list is polled below until it agrees.
        QCOMPARE(localNames(controller->uploadedImages()),
                 (QStringList{QStringLiteral("b.jpg"), QStringLiteral("c.jpg"),
                              QStringLiteral("a.jpg")}));
        QTRY_COMPARE(serverNames(gallery),
                     (QStringList{QStringLiteral("b.jpg"), QStringLiteral("c.jpg"),
                                  QStringLiteral("a.jpg")}));
        const QStringList reorders =
            requests.entries().filter(QStringLiteral("Url:events/gallery-images/reorder/"));
        // Two calls but one request: moving tile 1 onto itself sent nothing.
        QCOMPARE(reorders.size(), 1);
        QVERIFY2(reorders.first().contains(
                     QStringLiteral("Body: {\"image_id\":\"%1\",\"position\":3}").arg(movedId)),
                 qPrintable(reorders.first()));
    }

    void deletingSelectedImagesRemovesThemAndLaterUploadsStillArrive()
    {
        const QString gallery = galleryWith(
            QStringLiteral("delete"),
            {QStringLiteral("d1.jpg"), QStringLiteral("d2.jpg"), QStringLiteral("d3.jpg")});
        auto controller = open(gallery);
        QTRY_VERIFY(!controller->isLoading());
        auto *images = controller->uploadedImages();
        // Ids are kept from before the deletion, because the indexes shift once pictures go.
        const QString first = images->imageIdAt(0);
        const QString third = images->imageIdAt(2);
        controller->toggleImageSelection(first);
        controller->toggleImageSelection(images->imageIdAt(1));
        controller->toggleImageSelection(images->imageIdAt(1)); // ticked and unticked
        controller->toggleImageSelection(third);
        // Toggling the second picture twice leaves it out, and the remaining ids keep the order in
        // which they were ticked.
        QCOMPARE(controller->selectedImageIds(), (QStringList{first, third}));
        QVERIFY(images->data(images->index(0), GalleryImageListModel::SelectedRole).toBool());
        QVERIFY(!images->data(images->index(1), GalleryImageListModel::SelectedRole).toBool());

        controller->deleteSelectedImages();
        QTRY_COMPARE(images->count(), 1);
        QCOMPARE(images->fileNameAt(0), QStringLiteral("d2.jpg"));
        // The selection is emptied along with the pictures, so a further delete cannot send ids
        // that are gone.
        QVERIFY(controller->selectedImageIds().isEmpty());
        QCOMPARE(notifier->messagesTitled(QString()),
                 QStringList{QStringLiteral("2 images deleted")});
        QCOMPARE(serverNames(gallery), QStringList{QStringLiteral("d2.jpg")});

        // The next upload is fetched from right after the one image that is left.
        requests.clear();
        controller->onFilesDropped(makeFiles({QStringLiteral("d4.jpg")}));
        QTRY_COMPARE_WITH_TIMEOUT(controller->newlyUploadedImages()->count(), 1, 15000);
        // One picture is left, so the fetch starts at offset 1. Had the controller kept counting
        // the two deleted ones, it would have asked from offset 3 and missed d4.jpg, which now
        // sits at index 1.
        QCOMPARE(pageOffsets(gallery).first(), 1);
        QCOMPARE(localNames(images),
                 (QStringList{QStringLiteral("d2.jpg"), QStringLiteral("d4.jpg")}));
    }

    void aFinishedRunIsFetchedFromThePreviousCount()
    {
        const QString small = state.value(QStringLiteral("small_gallery_id")).toString();
        auto controller = open(small);
        QTRY_VERIFY(!controller->isLoading());
        // Six is the demo gallery's own number of pictures. The next test adds to the same
        // gallery, so this one has to stay ahead of it.
        QCOMPARE(controller->uploadedImages()->count(), 6);
        requests.clear();

        // Connected before the drop, so that the end of even a very short run is not missed.
        QSignalSpy finished(service.get(), &GalleryUploadService::runFinished);
        controller->onFilesDropped(makeFiles({QStringLiteral("n1.jpg"), QStringLiteral("n2.jpg"),
                                              QStringLiteral("n3.jpg"), QStringLiteral("n4.jpg")}));
        QVERIFY(finished.wait(30000));
        QTRY_COMPARE_WITH_TIMEOUT(controller->newlyUploadedImages()->count(), 4, 10000);
        QCOMPARE(controller->uploadedImages()->count(), 10);
        QCOMPARE(localNames(controller->newlyUploadedImages()),
                 (QStringList{QStringLiteral("n1.jpg"), QStringLiteral("n2.jpg"),
                              QStringLiteral("n3.jpg"), QStringLiteral("n4.jpg")}));
        QTRY_VERIFY(!controller->isPageLoading());
        QTest::qWait(100);
        // Fetched from the count the screen had, never from the start again; a fetch made
        // during the run (the run may outlast the quiet time) moves the next one on.
        const QList<qint64> offsets = pageOffsets(small);
        QVERIFY(!offsets.isEmpty());
        QCOMPARE(offsets.first(), 6);
        // An example with a fetch during the run: if it brings two pictures, the offsets are 6 and
        // then 8. Equal neighbours are allowed, as a fetch that finds nothing new leaves the count
        // where it was.
        QVERIFY(std::is_sorted(offsets.begin(), offsets.end()));
        QVERIFY(!controller->paginationAnimating());
    }

    // A run that goes on (a watched folder that keeps filling) shows its pictures before it
    // ends: the uploads themselves start the debounced fetch, not only the run's end.
    void picturesShowWhileALongRunIsGoing()
    {
        const QString small = state.value(QStringLiteral("small_gallery_id")).toString();
        auto controller = open(small);
        QTRY_VERIFY(!controller->isLoading());
        // Read from the screen instead of written as a number, because the test before this one
        // has already added pictures to the gallery.
        const int before = int(controller->uploadedImages()->count());
        // Each confirmation waits 400 ms: eight files outlast the debouncer's longest wait.
        QVERIFY(fixture.fault(
            {{QStringLiteral("path"), QStringLiteral("^/api/v5/events/images/upload/?$")},
             {QStringLiteral("delay_ms"), 400},
             {QStringLiteral("count"), 8}}));
        QStringList names;
        for (int i = 1; i <= 8; ++i)
            names << QStringLiteral("long%1.jpg").arg(i);
        QSignalSpy finished(service.get(), &GalleryUploadService::runFinished);
        controller->onFilesDropped(makeFiles(names));
        QTRY_VERIFY_WITH_TIMEOUT(controller->newlyUploadedImages()->count() > 0, 15000);
        // The spy is looked at as soon as the first picture shows. The wait after it needs an end
        // that is still to come; for a run that was already over it would time out.
        QVERIFY2(finished.isEmpty(), "the first pictures showed only when the run had ended");
        QVERIFY(finished.wait(30000));
        QTRY_COMPARE_WITH_TIMEOUT(controller->newlyUploadedImages()->count(), 8, 15000);
        QCOMPARE(controller->uploadedImages()->count(), before + 8);
        // The pictures arrive in several fetches, yet the list holds all eight names once and in
        // upload order.
        QCOMPARE(localNames(controller->newlyUploadedImages()), names);
    }

    // A switch moves only once the service took the change; otherwise it stays and a notice
    // says that the change failed and why.
    void aSettingMovesOnlyWhenTheServiceTakesIt_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        // Only the start of the expected notice: the test compares with startsWith(), so further
        // text may follow.
        QTest::addColumn<QString>("notice");
        const QString path = QStringLiteral("^/api/v5/events/galleries/");
        QTest::newRow("refused") << QJsonObject{{QStringLiteral("path"), path},
                                                {QStringLiteral("method"), QStringLiteral("PATCH")},
                                                {QStringLiteral("status"), 500}}
                                 << QStringLiteral(
                                        "The gallery was not unpublished: Injected fault.");
        // Dropped more than once: the network layer repeats a request whose connection closed.
        QTest::newRow("no answer")
            << QJsonObject{{QStringLiteral("path"), path},
                           {QStringLiteral("method"), QStringLiteral("PATCH")},
                           {QStringLiteral("drop"), true},
                           {QStringLiteral("count"), 5}}
            << QStringLiteral("The gallery was not unpublished: the service did not answer");
    }

    void aSettingMovesOnlyWhenTheServiceTakesIt()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QString, notice);
        const QString gallery = fixture.createGallery(QStringLiteral("settings"));
        // Published before the workspace and the screen load, so that both start from true. It
        // also has to come before the fault is set, because this call is itself a PATCH to the
        // path that the fault catches.
        setGallery(gallery, QStringLiteral("is_published"), true);

        // The project workspace holds its own copy of the folder.
        Project project;
        // The id alone is filled in; the workspace loads its galleries from the service, which is
        // why the test waits for it below.
        project.id = fixture.projectId;
        auto &registry = ServiceRegistry::instance();
        // The registry owns the workspace and returns a plain pointer to it. The gallery screen is
        // not handed the workspace, yet its copy has to follow the accepted change.
        auto *workspace = registry.put(std::make_unique<ManageProjectController>(
            QVariant::fromValue(project), repository.get()));
        // Looks the gallery up anew on each call, so the checks see the workspace's present entry
        // and not one kept from earlier. It gives null if the folder does not list the gallery,
        // hence the QVERIFY before the first use.
        const auto workspaceCopy = [&]() -> GalleryPtr {
            for (const GalleryPtr &g : workspace->galleriesOf(GalleryTypes::digitalGallery))
                if (g->id == gallery)
                    return g;
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(!workspace->isLoading(), 15000);
        QVERIFY(workspaceCopy());
        QCOMPARE(workspaceCopy()->isPublished, std::optional<bool>(true));

        auto controller = open(gallery);
        QTRY_VERIFY(!controller->isLoading());
        QVERIFY(controller->isPublished());

        QVERIFY(fixture.fault(fault));
        // Connected before the toggle, which already sets the busy state within the call. The wait
        // below therefore ends with the next change, the one that clears it.
        QSignalSpy busy(controller.get(), &ManageGalleryController::settingsBusyChanged);
        controller->togglePublishStatus();
        QVERIFY(controller->settingsBusy()); // the switches wait for the answer
        QVERIFY(controller->isPublished());
        QVERIFY(busy.wait(30000));
        QVERIFY(!controller->settingsBusy());
        QVERIFY(controller->isPublished()); // never moved
        QCOMPARE(controller->gallery().isPublished, std::optional<bool>(true));
        QVERIFY(notifier->messagesTitled(QString()).isEmpty()); // no "Gallery unpublished"
        const QStringList errors = notifier->messagesTitled(QStringLiteral("Error"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(notice), qPrintable(errors.first()));
        // Asked from the service itself: the failed change left nothing behind there either.
        QCOMPARE(galleryRecord(gallery).isPublished, std::optional<bool>(true));

        // Accepted: the switch moves, the notice follows, and the workspace's copy changes too.
        fixture.clearFaults();
        // Removes the expected error notice, so the check for no errors at the end covers only the
        // accepted changes.
        notifier->notices.clear();
        controller->togglePublishStatus();
        QTRY_VERIFY(!controller->isPublished());
        QCOMPARE(notifier->messagesTitled(QString()),
                 QStringList{QStringLiteral("Gallery unpublished")});
        // Checked without a wait: the workspace's copy has changed by the time the screen's switch
        // has moved and the notice is out.
        QCOMPARE(workspaceCopy()->isPublished, std::optional<bool>(false));
        controller->toggleWatermarkStatus();
        QTRY_COMPARE(controller->gallery().enableWatermark, std::optional<bool>(true));
        QVERIFY(controller->enableWatermark());
        QCOMPARE(galleryRecord(gallery).enableWatermark, std::optional<bool>(true));
        controller->toggleUploadImageQuality();
        QTRY_COMPARE(controller->gallery().uploadOriginal, std::optional<bool>(true));
        QVERIFY(notifier->messagesTitled(QStringLiteral("Error")).isEmpty());

        // Opened again from the workspace, the gallery shows what the service holds.
        controller.reset();
        // Built by hand because open() would fetch a new record. Here the workspace's copy is the
        // starting point, so a stale copy could show up in the three switches.
        auto again = std::make_unique<ManageGalleryController>(
            QVariant::fromValue(*workspaceCopy()),
            QVariantMap{{QStringLiteral("type"), QStringLiteral("1")}}, repository.get(),
            service.get(), notifier.get(), fast());
        again->onInit();
        QTRY_VERIFY(!again->isLoading());
        QVERIFY(!again->isPublished());
        QVERIFY(again->enableWatermark());
        QVERIFY(again->uploadOriginal());
        // The registry outlives a data row. Without this the next row would find this row's
        // workspace still registered.
        QVERIFY(registry.remove<ManageProjectController>());
    }

    // A run keeps the down-scale choice of its own gallery, and its end reaches that gallery's
    // screen, whatever screen was opened meanwhile.
    void aRunKeepsItsGallerysChoiceWhileAnotherGalleryIsOpened()
    {
        const QString scaled = fixture.createGallery(QStringLiteral("scaled"));
        const QString originals = fixture.createGallery(QStringLiteral("originals"));
        // The two galleries get opposite choices, so the width of the stored pictures tells which
        // gallery's choice a file was sent with.
        setGallery(scaled, QStringLiteral("upload_original"), false);
        setGallery(originals, QStringLiteral("upload_original"), true);
        auto first = open(scaled);
        QTRY_VERIFY(!first->isLoading());

        // Each store request takes 300 ms longer, which keeps the run going while the second
        // screen opens and loads. The count of 100 is far more than three files need.
        QVERIFY(fixture.fault({{QStringLiteral("path"), QStringLiteral("^/storage/uploads/")},
                               {QStringLiteral("delay_ms"), 300},
                               {QStringLiteral("count"), 100}}));
        QSignalSpy finished(service.get(), &GalleryUploadService::runFinished);
        // 3000 pixels is wider than the 2600 expected after scaling; with small pictures both
        // choices would give the same width.
        first->onFilesDropped(makeFiles(
            {QStringLiteral("s1.jpg"), QStringLiteral("s2.jpg"), QStringLiteral("s3.jpg")}, 3000,
            2000));
        // Waits until the first of the three files is being sent, so that the other screen opens
        // in the middle of the run and not before it.
        QTRY_VERIFY(service->hasUploadProgress() &&
                    service->uploadProgress()->fileName() == QStringLiteral("s1.jpg") &&
                    service->uploadProgress()->status() == QStringLiteral("Uploading"));

        // The other gallery's screen opens during the run.
        auto second = open(originals);
        QTRY_VERIFY(!second->isLoading());
        QVERIFY(finished.wait(60000));
        // The signal's first argument is the id of the gallery that the run belonged to, not of
        // the screen opened last.
        QCOMPARE(finished.first().first().toString(), scaled);

        const QJsonArray images = fixture.galleryImages(scaled);
        QCOMPARE(images.size(), 3);
        for (const QJsonValue &image : images) {
            const QJsonObject raw = image[QStringLiteral("raw_image")].toObject();
            // All three files are checked, because a run that took over the second gallery's
            // choice midway would keep 3000 only for the later ones.
            QVERIFY2(raw[QStringLiteral("width")].toInt() == 2600,
                     qPrintable(image[QStringLiteral("file_name")].toString()));
        }
        // The end of the run reached the screen of its gallery, and only that one.
        QTRY_COMPARE_WITH_TIMEOUT(first->newlyUploadedImages()->count(), 3, 10000);
        // The single request is the second screen's own first load; the end of the run did not
        // make it fetch again.
        QCOMPARE(pageOffsets(originals), QList<qint64>{0});
        QCOMPARE(second->newlyUploadedImages()->count(), 0);
    }

    void missingFilesStayQueuedAndTheResumePromptCountsThem()
    {
        const QString gallery = fixture.createGallery(QStringLiteral("resume"));
        const QStringList files =
            makeFiles({QStringLiteral("kept.jpg"), QStringLiteral("gone.jpg")});
        for (const QString &path : files) {
            // Records go straight into the queue, as if left from an earlier session. Adding them
            // through the upload service would start a run.
            DbPendingUploads record;
            record.fileName = QFileInfo(path).fileName();
            record.filePath = path;
            record.galleryId = gallery;
            db->insertPendingUpload(record);
        }
        // Deleted only after it was queued, so the record stays while its path leads nowhere.
        QVERIFY(QFile::remove(files.at(1)));

        // Only a missing file: kept and listed, no prompt (there is nothing to send), a notice.
        QSignalSpy opened(Navigator::instance(), &Navigator::dialogOpened);
        // One spy covers both screens. It must still be empty after this one, so that the first
        // entry read later is the prompt of the gallery with a file to send.
        const QString other = fixture.createGallery(QStringLiteral("vanished"));
        {
            DbPendingUploads record;
            record.fileName = QStringLiteral("nowhere.jpg");
            record.filePath = dir.filePath(QStringLiteral("nowhere.jpg"));
            record.galleryId = other;
            db->insertPendingUpload(record);
        }
        auto quiet = open(other);
        QTRY_VERIFY(!quiet->isLoading());
        // Gives a prompt that comes slightly after the load time to appear; without the pause the
        // check for none could pass too early.
        QTest::qWait(50);
        QCOMPARE(opened.size(), 0);
        QCOMPARE(db->getAllPendingUploads(other).size(), 1);
        QCOMPARE(quiet->pendingUploads()->count(), 1);
        QCOMPARE(quiet->pendingUploads()->missingCount(), 1);
        auto *model = quiet->pendingUploads();
        QVERIFY(model->data(model->index(0), PendingUploadListModel::MissingRole).toBool());
        QCOMPARE(model->data(model->index(0), PendingUploadListModel::FilePathRole).toString(),
                 dir.filePath(QStringLiteral("nowhere.jpg")));
        QCOMPARE(notifier->messagesTitled(QStringLiteral("Pending Uploads")).size(), 1);
        QVERIFY(notifier->messagesTitled(QStringLiteral("Pending Uploads"))
                    .first()
                    .startsWith(QStringLiteral("1 queued file is missing")));
        // The user can remove it.
        quiet->removeUnavailablePendingUploads();
        // The removal reaches both sides, the list on the screen and the stored queue, so the file
        // does not come back when the gallery is opened again.
        QCOMPARE(quiet->pendingUploads()->count(), 0);
        QVERIFY(db->getAllUploads(other).isEmpty());

        auto controller = open(gallery);
        QTRY_COMPARE(opened.size(), 1);
        DialogRequest *request = requestOf(opened);
        QCOMPARE(request->title(), QStringLiteral("You have pending uploads"));
        QVERIFY2(
            request->message().startsWith(QStringLiteral("Continue uploading images?\n\n1 queued "
                                                         "file is missing")),
            qPrintable(request->message()));
        QCOMPARE(request->positiveButtonText(), QStringLiteral("Resume Uploading"));
        QCOMPARE(request->negativeButtonText(), QStringLiteral("Not now"));
        QVERIFY(!request->dismissible());
        // Two records are listed and one of them has no file, which leaves exactly one to resume.
        QCOMPARE(controller->pendingUploads()->count(), 2);
        QCOMPARE(controller->pendingUploads()->missingCount(), 1);

        QSignalSpy finished(service.get(), &GalleryUploadService::runFinished);
        request->choosePositive();
        QVERIFY(finished.wait(30000));
        QCOMPARE(serverNames(gallery), QStringList{QStringLiteral("kept.jpg")});
        // The missing file is still queued, and listed.
        QCOMPARE(db->getAllPendingUploads(gallery).size(), 1);
        QCOMPARE(controller->pendingUploads()->count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(controller->newlyUploadedImages()->count(), 1, 10000);
    }

    // A queue file that cannot be read leaves the gallery screen working and says which file.
    void aDamagedQueueFileDoesNotStopTheGalleryScreen()
    {
        // A folder of its own, so the damage does not touch the queue that the other tests share.
        const QString folder = dir.filePath(QStringLiteral("damaged"));
        QString path;
        {
            // The block closes the writer before the file is damaged, so no open connection can
            // hold or rewrite its pages. The path is copied out first, as the writer is gone
            // afterwards.
            DbController writer(folder);
            QVERIFY(writer.initDatabase());
            for (int i = 0; i < 40; ++i) {
                DbPendingUploads record;
                record.fileName = QStringLiteral("x.jpg");
                record.filePath = dir.filePath(QStringLiteral("x.jpg"));
                record.galleryId = QStringLiteral("somewhere");
                writer.insertPendingUpload(record);
            }
            path = writer.databasePath();
        }
        QVERIFY(damagePages(path));
        DbController damaged(folder);
        // The result is not checked: the damage may show when the file is opened or only when it
        // is read. That is why two notice titles are accepted below.
        damaged.initDatabase();
        // Declared after the queue it uses and before the controller that uses it, so the three
        // are destroyed in the right order at the end of the test.
        GalleryUploadService queue(
            std::make_unique<ProjectRepository>(std::make_unique<ApiProjectProvider>(client.get())),
            &damaged, notifier.get());

        const QString small = state.value(QStringLiteral("small_gallery_id")).toString();
        // Built by hand because open() passes the shared upload service, which works on the intact
        // queue.
        ManageGalleryController controller(
            QVariant::fromValue(galleryRecord(small)),
            QVariantMap{{QStringLiteral("type"), QStringLiteral("1")}}, repository.get(), &queue,
            notifier.get(), fast());
        controller.onInit();
        QTRY_VERIFY(!controller.isLoading());
        // Compared with the service's present count, as earlier tests have added pictures to this
        // gallery.
        QCOMPARE(controller.uploadedImages()->count(), fixture.galleryImages(small).size());
        QVERIFY(controller.uploadedImages()->count() > 0);
        // One notice that the queue cannot be used, naming the file.
        const QStringList failures =
            notifier->messagesTitled(QStringLiteral("Upload Queue Error")) +
            notifier->messagesTitled(QStringLiteral("Upload Queue Unavailable"));
        // Both titles together give one notice: the trouble is reported once, not again for each
        // access to the queue.
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.first().contains(path), qPrintable(failures.first()));
    }

    void aScreenOpenedDuringARunShowsItAndAnotherGalleryIsNotActive()
    {
        const QString gallery = fixture.createGallery(QStringLiteral("running"));
        const QString other = fixture.createGallery(QStringLiteral("bystander"));
        // The run waits at its first upload address for a while.
        QVERIFY(fixture.fault(
            {{QStringLiteral("path"), QStringLiteral("^/api/v5/events/images/upload/?$")},
             {QStringLiteral("delay_ms"), 3000}}));
        QSignalSpy finished(service.get(), &GalleryUploadService::runFinished);
        // The task is started and not waited for, since the screens have to open while it runs.
        // The spy above is what later tells that it ended.
        fireAndForget(service->uploadFiles(
            makeFiles({QStringLiteral("r1.jpg"), QStringLiteral("r2.jpg")}), gallery, false));
        QTRY_VERIFY(service->hasUploadProgress() &&
                    service->uploadProgress()->status() == QStringLiteral("Uploading"));

        QSignalSpy opened(Navigator::instance(), &Navigator::dialogOpened);
        auto controller = open(gallery);
        // These four checks come straight after open(), before the load is done: a new screen
        // takes the state of the run over from the service at once and does not wait for its next
        // signal.
        QVERIFY(controller->isUploading());
        QVERIFY(!controller->isUploadPaused());
        QVERIFY(controller->hasUploadProgress());
        QVERIFY(controller->isActiveUploadingGallery());
        QTRY_VERIFY(!controller->isLoading());
        // Both files are still listed as pending, because the first one is held up at its upload
        // address and has not been confirmed.
        QCOMPARE(controller->pendingUploads()->count(), 2);
        QVERIFY(controller->pendingUploads()
                    ->data(controller->pendingUploads()->index(0),
                           PendingUploadListModel::UploadingRole)
                    .toBool());
        QCOMPARE(opened.size(), 0); // no offer to resume what is being sent

        auto bystander = open(other);
        // isUploading() tells that the shared service is busy, whichever gallery it works for;
        // isActiveUploadingGallery() tells whether the run belongs to this screen.
        QVERIFY(bystander->isUploading());
        QVERIFY(!bystander->isActiveUploadingGallery()); // its screen shows the blocked panel
        QCOMPARE(bystander->pendingUploads()->count(),
                 0); // the running gallery's files are not its own

        // Pause: the mirror follows the queue at once.
        controller->toggleUploadingStatus();
        // Read without returning to the event loop, so the flags have to change within the call,
        // although the delayed request may still be open.
        QVERIFY(!controller->isUploading());
        QVERIFY(controller->isUploadPaused());
        // A paused run still comes to an end and reports it. Waiting for that here keeps the
        // delayed request from reaching past the test.
        QVERIFY(finished.wait(30000));
    }
};

QTEST_MAIN(ManageGalleryControllerTest)
#include "ManageGalleryControllerTest.moc"
