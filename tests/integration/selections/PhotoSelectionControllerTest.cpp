// The photo selections section's controller: loading in pages, the settings and their checks,
// and the hand-over to find-and-copy and download. Paging and refusals run against a small local
// server that answers exactly as needed; the whole flow runs against the stand-in service.

#include "app/selections/PhotoSelectionController.h"
#include "TransferTestSupport.h"
#include "UploadServiceFixture.h"
#include "UploadTestSupport.h"
#include "data/api/ApiClient.h"
#include "data/projects/ProjectRepository.h"
#include "services/transfers/FileDownloadService.h"
#include "services/transfers/PhotoCopyService.h"
#include "support/LoopbackHttpServer.h"
#include "support/TaskWait.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace pivra;
using namespace pivra::test;
using namespace std::chrono_literals;

namespace {

// The gallery that the tests on the local server load. The fake picks its answer by the end of the
// request path and never reads the id in it, so the value has no effect on which answer comes
// back.
constexpr auto galleryId = "5e1ec7ed-0000-4000-8000-000000000001";

// Wraps a value as the settings, lock and maximum answers carry it, with the payload under "data".
// The pages of selections are sent without this wrapping: their "count" and "results" stand at the
// top level.
QByteArray envelopeOf(const QJsonValue &data)
{
    return QJsonDocument(QJsonObject{{"result", true}, {"message", "ok"}, {"data", data}}).toJson();
}

// Builds the n-th record from its number alone, so a test can work out what must be at any
// position: n = 7 gives image "image-7" and file IMG_0007.JPG, n = 120 gives IMG_0120.JPG. The
// image addresses are placeholders, as no test downloads from the local server.
QJsonObject selection(int n)
{
    const QString name = QStringLiteral("IMG_%1.JPG").arg(n, 4, 10, QLatin1Char('0'));
    return {{"id", n},
            {"gallery", galleryId},
            {"image", QStringLiteral("image-%1").arg(n)},
            {"selected_at", "2025-03-01T10:00:00Z"},
            {"image_details",
             QJsonObject{{"id", QStringLiteral("image-%1").arg(n)},
                         {"file_name", name},
                         {"small", QJsonObject{{"url", "http://127.0.0.1:1/s/" + name}}},
                         {"raw_image", QJsonObject{{"url", "http://127.0.0.1:1/r/" + name}}}}}};
}

} // namespace

// A fake of the selection endpoints: how many selections there are, which page fails, what the
// settings answer holds and how the lock change is answered.
struct FakeSelections
{
    // How many selections exist in all. It is the "count" of every page and also limits which
    // records a page holds.
    int total = 0;
    // The offset, not the page number, whose request gets a 500: 50 fails the second page. Left
    // empty, it equals no offset and all pages succeed.
    std::optional<int> failingOffset;
    // The one settings record behind the settings, lock, unlock and maximum answers. No request
    // changes it, so it still says unlocked and 30 after a lock or a new maximum was accepted;
    // what a controller shows afterwards cannot come from here.
    QJsonObject info{{"max_selections", 30},
                     {"selected_images_count", 0},
                     {"is_locked", false},
                     {"auto_lock", false}};
    // Status for lock and unlock. The body stays the same on a refusal, with "result" still true,
    // so the status is the one sign that the change was turned down.
    int lockStatus = 200;
    // Offsets in the order they were asked for. They pile up until loadedFromFake clears them, so
    // a second fetchData on the same controller adds to the list.
    QList<int> offsets;

    std::optional<RawResponse> answer(const RawRequest &request)
    {
        // Parsed as a URL so that the query is cut off; otherwise a path with "?offset=50" would
        // not end in "/selections/".
        const QUrl url(QString::fromUtf8(request.path));
        const QString path = url.path();
        if (path.endsWith("/selections/")) {
            const int offset = QUrlQuery(url).queryItemValue("offset").toInt();
            // Noted before the failure is decided, so a page that fails is still counted as
            // requested.
            offsets << offset;
            if (failingOffset == offset)
                return RawResponse{.status = 500, .body = "{\"message\": \"down\"}"};
            QJsonArray results;
            // Record numbers start at 1 while offsets start at 0. With 120 in total, offset 100
            // runs n from 100 to 119 and yields records 101 to 120; an offset at or past the total
            // yields an empty page.
            for (int n = offset; n < qMin(total, offset + 50); ++n)
                results << selection(n + 1);
            // "count" is the total over all pages, not the size of this one. That lets the
            // controller tell after a full page of 50 whether another page exists.
            return RawResponse{.body = QJsonDocument(QJsonObject{{"count", total},
                                                                 {"limit", 50},
                                                                 {"offset", offset},
                                                                 {"results", results}})
                                           .toJson()};
        }
        // An auto-lock path does not match here, because it ends in "-lock/" and not in "/lock/";
        // it would get the plain settings answer below, whatever lockStatus says.
        if (path.endsWith("/lock/") || path.endsWith("/unlock/"))
            return RawResponse{.status = lockStatus, .body = envelopeOf(info)};
        if (path.endsWith("/max-count/"))
            return RawResponse{.body = envelopeOf(info)};
        return RawResponse{.body = envelopeOf(info)};
    }
};

class PhotoSelectionControllerTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    LoopbackHttpServer server;
    FakeSelections fake;
    FixedTokenSource tokens{QStringLiteral("token")};
    std::unique_ptr<ApiClient> fakeClient;
    std::unique_ptr<ProjectRepository> fakeRepository;
    RecordingNotifier notifier;
    // Answers folder prompts from a list set by the test, where std::nullopt stands for a
    // cancelled prompt. Its askedTitles show whether a prompt was opened at all.
    ScriptedDirectorySelector prompts;
    OpenedFolders opened;
    std::unique_ptr<PhotoCopyService> copy;
    std::unique_ptr<FileDownloadService> download;

    UploadServiceFixture stand;
    std::unique_ptr<FixedTokenSource> standTokens;
    std::unique_ptr<ApiClient> standClient;
    std::unique_ptr<ProjectRepository> standRepository;

    // Hands out plain pointers to services this class owns. The two transfer services are created
    // in initTestCase, so before that these pointers are null.
    PhotoSelectionController::Transfers transfers()
    {
        return {.copy = copy.get(), .download = download.get(), .folders = &prompts};
    }

    // A record with nothing but its id filled in; the tests here let the controller fetch what it
    // needs by that id.
    static Gallery gallery(const QString &id)
    {
        Gallery g;
        g.id = id;
        return g;
    }

    // The stand-in service and a repository signed in to it, started on first use.
    bool startStand()
    {
        // The repository is created last, so its presence means the whole start succeeded. If the
        // service fails to start it stays null, and the next call tries again.
        if (standRepository)
            return true;
        if (!stand.start())
            return false;
        standClient = std::make_unique<ApiClient>(stand.service.baseUrl());
        standTokens = std::make_unique<FixedTokenSource>(stand.access);
        standClient->setTokenSource(standTokens.get());
        standRepository = std::make_unique<ProjectRepository>(
            std::make_unique<ApiProjectProvider>(standClient.get()));
        return true;
    }

    // Uploads a small JPEG under this name into the gallery; the new image's id.
    QString uploadAs(const QString &galleryId, const QString &name)
    {
        // The same local file is overwritten for each upload. The name in the gallery comes from
        // the upload request, not from this path.
        const QString path = dir.filePath("upload.jpg");
        if (!writeJpeg(path))
            return {};
        const auto url = waitForTask(
            standRepository->generateGalleryPreSignedUrl(GalleryUploadUrlRequest{name, galleryId}));
        if (!url.success || !url.data)
            return {};
        if (!waitForTask(standRepository->uploadGalleryImage(url.data->uploadUrl, path)))
            return {};
        // The result is not looked at, because the search below is the real test: an image that
        // was not taken over is not in the gallery, and the caller gets an empty id.
        waitForTask(standRepository->verifyGalleryUpload(url.data->tempImageId));
        // Returns the first image with exactly this name, so the names uploaded to one gallery
        // have to differ.
        for (const QJsonValue &image : stand.galleryImages(galleryId))
            if (image.toObject().value("file_name").toString() == name)
                return image.toObject().value("id").toString();
        return {};
    }

    // A controller over the fake server, after its first load.
    std::unique_ptr<PhotoSelectionController> loadedFromFake()
    {
        // Offsets and notices are cleared before the controller exists, so that afterwards they
        // describe this load alone. The fake's total and failing offset are left as they are and
        // must be set before the call.
        fake.offsets.clear();
        notifier.notices.clear();
        auto controller = std::make_unique<PhotoSelectionController>(
            gallery(galleryId), fakeRepository.get(), &notifier, transfers());
        waitForTask(controller->fetchData());
        return controller;
    }

    // The requests of the fake server whose path contains `part`.
    int requestsTo(const QString &part) const
    {
        // The server keeps requests from earlier tests too, so a bare number says little; the
        // callers take one count before the action and compare it with one after.
        int n = 0;
        for (const RawRequest &request : server.requests())
            n += QString::fromUtf8(request.path).contains(part) ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(server.listen());
        // The handler reads `fake` anew at each request, so a test changes the answers by setting
        // a field. A test that installs its own handler has to put this one back.
        server.setHandler([this](const RawRequest &request) { return fake.answer(request); });
        fakeClient = std::make_unique<ApiClient>(server.url("/api/v5/"));
        fakeClient->setTokenSource(&tokens);
        fakeRepository = std::make_unique<ProjectRepository>(
            std::make_unique<ApiProjectProvider>(fakeClient.get()));
        copy = std::make_unique<PhotoCopyService>(&prompts, &notifier, opened.opener());
        copy->setFinishPause(0ms);
        download = std::make_unique<FileDownloadService>(&notifier, opened.opener());
        download->setFinishPause(0ms);
    }

    void readsEveryPageOfFifty_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<int>>("offsets");
        // 120 selections need three requests: offsets 0 and 50 bring 50 records each, and offset
        // 100 brings the last 20.
        QTest::newRow("120") << 120 << QList<int>{0, 50, 100};
        // The count says when to stop: no request for a page that cannot hold anything.
        QTest::newRow("exactly 50") << 50 << QList<int>{0};
        // Even an empty gallery costs one request, since its count is first known from that
        // answer.
        QTest::newRow("none") << 0 << QList<int>{0};
    }
    void readsEveryPageOfFifty()
    {
        QFETCH(int, total);
        QFETCH(QList<int>, offsets);
        fake.total = total;
        // The fake is shared, so a failing offset left by another test would break this load.
        fake.failingOffset.reset();
        auto controller = loadedFromFake();

        QCOMPARE(fake.offsets, offsets);
        QCOMPARE(controller->selectedImages().size(), total);
        // The list and the model the screen shows are filled separately from the test's view, so
        // both sizes are checked.
        QCOMPARE(controller->selectedImageModel()->count(), total);
        QVERIFY(!controller->isLoading());
        QVERIFY(!controller->isIncomplete());
        QVERIFY(notifier.notices.isEmpty());
        if (total > 0) {
            // The service's order is the badges' order.
            QCOMPARE(controller->selectedImageModel()->fileNameAt(0), "IMG_0001.JPG");
            QCOMPARE(controller->selectedImageModel()->fileNameAt(total - 1),
                     QStringLiteral("IMG_%1.JPG").arg(total, 4, 10, QLatin1Char('0')));
        }
    }

    void aFailedPageKeepsWhatArrivedAndBlocksTransfers()
    {
        fake.total = 120;
        fake.failingOffset = 50;
        auto controller = loadedFromFake();

        // Offset 100 is missing: the load stops at the first page that fails and does not go on to
        // later ones.
        QCOMPARE(fake.offsets, (QList<int>{0, 50}));
        QCOMPARE(controller->selectedImages().size(), 50);
        QVERIFY(controller->isIncomplete());
        // A single notice, although the failure came in the middle of a load that had already
        // brought 50 records.
        QCOMPARE(notifier.messagesTitled(""), QStringList{"Failed to load photo selection data"});

        // Neither transfer works on a partial list: no prompt is even opened.
        prompts.askedTitles.clear();
        QVERIFY(!waitForTask(controller->copySelected()));
        QVERIFY(!waitForTask(controller->downloadSelected()));
        QVERIFY(prompts.askedTitles.isEmpty());

        // A refresh that gets every page clears the mark.
        fake.failingOffset.reset();
        waitForTask(controller->fetchData());
        QVERIFY(!controller->isIncomplete());
        // 120 and not 170: the refresh replaces the 50 records kept from the failed load instead
        // of adding to them.
        QCOMPARE(controller->selectedImages().size(), 120);
    }

    void aFailedSettingsLoadIsReported()
    {
        fake.total = 3;
        fake.failingOffset.reset();
        // The selection pages still succeed and everything else gets a 503, so a failure of the
        // settings alone must mark the load as incomplete.
        server.setHandler([this](const RawRequest &request) -> std::optional<RawResponse> {
            if (QString::fromUtf8(request.path).contains("/selections/"))
                return fake.answer(request);
            return RawResponse{.status = 503, .body = "{\"message\": \"maintenance\"}"};
        });
        auto controller = loadedFromFake();
        // Put back before the checks, because a failed check leaves the function at once and later
        // tests would keep getting the 503.
        server.setHandler([this](const RawRequest &request) { return fake.answer(request); });

        QVERIFY(controller->isIncomplete());
        QVERIFY(!controller->isLoading());
        QCOMPARE(notifier.messagesTitled(""), QStringList{"Failed to load photo selection data"});
    }

    void absentSettingsTakeTheirDefaults()
    {
        fake.total = 0;
        const QJsonObject saved = fake.info;
        // The answer holds the count and nothing else, so the maximum, auto-lock and lock values
        // checked below must be the controller's own defaults. The old record is restored before
        // the first check, which could end the test early.
        fake.info = QJsonObject{{"selected_images_count", 7}};
        auto controller = loadedFromFake();
        fake.info = saved;

        QCOMPARE(controller->maxSelectionsText(), QStringLiteral("50"));
        QVERIFY(controller->autoLock());
        QVERIFY(!controller->isLocked());
        // The list is empty here, so 7 can only have come from the settings answer and not from
        // counting the loaded images.
        QCOMPARE(controller->selectedImagesCount(), 7);
    }

    void invalidMaximumsAreNeverSent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-3";
        QTest::newRow("letters") << "abc";
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "   ";
        QTest::newRow("decimal") << "2.5";
    }
    void invalidMaximumsAreNeverSent()
    {
        QFETCH(QString, text);
        fake.total = 0;
        auto controller = loadedFromFake();
        // Taken after the load, so that the comparison at the end covers nothing but the attempt
        // to send.
        const int before = requestsTo("max-count");
        controller->setMaxSelectionsText(text);
        waitForTask(controller->sendMaxSelections());
        QCOMPARE(notifier.notices.last().message, QStringLiteral("Please enter a valid number"));
        QCOMPARE(requestsTo("max-count"), before);
    }

    void aLargeMaximumIsSentAsTyped()
    {
        fake.total = 0;
        auto controller = loadedFromFake();
        const int before = requestsTo("max-count");
        controller->setMaxSelectionsText("250");
        waitForTask(controller->sendMaxSelections());
        QCOMPARE(requestsTo("max-count"), before + 1);
        const RawRequest &sent = server.requests().last();
        // toInt gives 0 for a JSON string, so this also proves that the count is sent as a number
        // and not as the typed text.
        QCOMPARE(QJsonDocument::fromJson(sent.body).object().value("count").toInt(), 250);
        // The answer still carries a maximum of 30. Seeing 250 shows that the controller keeps the
        // value it sent once the service accepts it.
        QCOMPARE(controller->maxSelections(), 250);
        QCOMPARE(notifier.notices.last().message,
                 QStringLiteral("Maximum selections updated to 250"));
    }

    void aRefusedLockLeavesTheSwitch()
    {
        fake.total = 0;
        auto controller = loadedFromFake();
        QVERIFY(!controller->isLocked());
        fake.lockStatus = 400;
        waitForTask(controller->sendLockStatus());
        // Restored before the checks, so that a failed one does not leave the refusal in place for
        // other tests.
        fake.lockStatus = 200;
        QVERIFY(!controller->isLocked());
        QCOMPARE(notifier.notices.last().message, QStringLiteral("Failed to update lock status"));

        waitForTask(controller->sendLockStatus());
        // The fake's answer says "is_locked": false here too, so the switch follows the accepted
        // request and not the returned record.
        QVERIFY(controller->isLocked());
        QCOMPARE(notifier.notices.last().message, QStringLiteral("Gallery locked"));
    }

    void transfersNeedSelections()
    {
        fake.total = 0;
        auto controller = loadedFromFake();
        prompts.askedTitles.clear();
        QVERIFY(!waitForTask(controller->copySelected()));
        QVERIFY(!waitForTask(controller->downloadSelected()));
        QCOMPARE(notifier.messagesTitled(""),
                 (QStringList{"No images selected", "No images selected"}));
        // The check for an empty selection has to come before the folder prompt, so that a user is
        // not asked for a folder in vain.
        QVERIFY(prompts.askedTitles.isEmpty());
    }

    void cancellingThePickerStartsNoDownload()
    {
        fake.total = 2;
        auto controller = loadedFromFake();
        prompts.answers = {std::nullopt};
        QVERIFY(!waitForTask(controller->downloadSelected()));
        QCOMPARE(notifier.notices.last().message,
                 QStringLiteral("Failed to select download directory"));
        QVERIFY(!download->isDownloading());
    }

    // A client picks five photos; the studio's card dump holds RAW+JPEG pairs with sidecars in
    // sub-folders, one name in other letter case, one written decomposed by a Mac, and two
    // picks not at all.
    void findsRawPairsOfASelectionAndReportsTheMissing()
    {
        QVERIFY(startStand());
        const QString id = stand.createGallery(QStringLiteral("Card dump picks"), 2);
        QVERIFY(!id.isEmpty());
        // The second name is written with one composed character for the accented letter, while
        // the files on the card use a plain e followed by a combining accent. The two match only
        // if names are brought to one form before they are compared.
        const QStringList picks{"IMG_0101.jpg", QString::fromUtf8("Caf\xC3\xA9_0102.jpg"),
                                "img_0103.JPG", "IMG_0104.jpg", "IMG_0105.jpg"};
        QStringList imageIds;
        for (const QString &name : picks) {
            imageIds << uploadAs(id, name);
            QVERIFY2(!imageIds.last().isEmpty(), qPrintable(name));
        }
        QCOMPARE(stand.service
                     .dev("POST", "galleries/" + id + "/selections",
                          {{"image_ids", QJsonArray::fromStringList(imageIds)}})
                     .status,
                 200);

        const QString card = dir.filePath("card");
        const QString cafe = QString::fromUtf8("Cafe\xCC\x81_0102"); // e + combining acute
        // Eight of these ten files belong to picks. The IMG_0106 pair was not picked and must stay
        // behind, and nothing here matches IMG_0104 or IMG_0105.
        const QStringList onDisk{"DCIM/100CANON/IMG_0101.CR2",
                                 "DCIM/100CANON/IMG_0101.JPG",
                                 "DCIM/100CANON/IMG_0101.xmp",
                                 "DCIM/101CANON/" + cafe + ".CR3",
                                 "DCIM/101CANON/" + cafe + ".JPG",
                                 "IMG_0103.jpg",
                                 "IMG_0103.NEF",
                                 "IMG_0103.NEF.xmp",
                                 "DCIM/100CANON/IMG_0106.CR2",
                                 "DCIM/100CANON/IMG_0106.JPG"};
        for (const QString &file : onDisk) {
            QDir().mkpath(QFileInfo(QDir(card).filePath(file)).path());
            QFile original(QDir(card).filePath(file));
            QVERIFY(original.open(QIODevice::WriteOnly));
            original.write(file.toUtf8());
        }

        notifier.notices.clear();
        auto controller = std::make_unique<PhotoSelectionController>(
            gallery(id), standRepository.get(), &notifier, transfers());
        waitForTask(controller->fetchData());
        QCOMPARE(controller->selectedImages().size(), picks.size());

        // Pasted into the editor's filter exactly as the editor reads it.
        controller->copySelectionAs("lightroom");
        // Names lose their extension, keep their letter case and the order of the picks, and are
        // joined by a comma and a space. Comparing bytes shows that the accented letter stays
        // composed.
        QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(),
                 QByteArray("IMG_0101, Caf\xC3\xA9_0102, img_0103, IMG_0104, IMG_0105"));
        QCOMPARE(notifier.notices.last().message, "Lightroom filter copied to clipboard");

        controller->setSearchSubfolders(true);
        controller->setIncludeCompanions(true);
        const QString copies = dir.filePath("picked");
        // The copy asks twice: first for the folder to search, then for the folder to copy into.
        prompts.answers = {card, copies};
        QVERIFY(waitForTask(controller->copySelected(), 60s));
        // Lists the top level only, so this also shows that files from the card's sub-folders are
        // placed side by side in the target.
        QStringList copied = QDir(copies).entryList(QDir::Files);
        copied.sort();
        QStringList expected{"IMG_0101.CR2", "IMG_0101.JPG", "IMG_0101.xmp",     cafe + ".CR3",
                             cafe + ".JPG",  "IMG_0103.NEF", "IMG_0103.NEF.xmp", "IMG_0103.jpg"};
        expected.sort();
        QCOMPARE(copied, expected);
        QVERIFY(controller->hasFindReport());
        QCOMPARE(controller->notFoundNames(), (QStringList{"IMG_0104.jpg", "IMG_0105.jpg"}));
        QVERIFY(controller->ambiguousLines().isEmpty());
        controller->copyNotFoundNames();
        QCOMPARE(QGuiApplication::clipboard()->text(), "IMG_0104.jpg\nIMG_0105.jpg");

        // The options stay chosen for the next visit.
        controller.reset();
        // The first controller is gone by now, so these options must come from what was stored and
        // not from a shared object.
        PhotoSelectionController again(gallery(id), standRepository.get(), &notifier, transfers());
        QVERIFY(again.searchSubfolders());
        QVERIFY(again.includeCompanions());
        QVERIFY(!again.matchWithoutExtension());
        // Stored options outlive this controller, so they are switched off again for whatever runs
        // next.
        again.setSearchSubfolders(false);
        again.setIncludeCompanions(false);
    }

    // As a new user would: a client selects 30 images; the studio sees them, locks and unlocks
    // the gallery, raises the maximum, finds 20 originals on its disk and downloads all 30.
    void wholeFlowAgainstTheService()
    {
        QVERIFY(startStand());

        const QString id = stand.service.dev("GET", "state")
                               .json.object()
                               .value("photo_selection_gallery_id")
                               .toString();
        QVERIFY(!id.isEmpty());
        // Raise the limit first so that the client may pick 30 on top of the seeded picks.
        stand.service.request("POST", stand.api("events/gallery-selection/" + id + "/max-count/"),
                              {{"count", 100}}, stand.access.toUtf8());
        QStringList imageIds;
        for (const QJsonValue &image : stand.galleryImages(id))
            imageIds << image.toObject().value("id").toString();
        QVERIFY(imageIds.size() >= 30);
        const auto picked =
            stand.service.dev("POST", "galleries/" + id + "/selections",
                              {{"image_ids", QJsonArray::fromStringList(imageIds.mid(0, 30))}});
        QCOMPARE(picked.status, 200);
        // The gallery has seeded picks of its own, so the total may exceed 30. Later checks
        // compare with this number.
        const int selectedTotal = picked.json.object().value("selected").toInt();
        QVERIFY(selectedTotal >= 30);

        notifier.notices.clear();
        PhotoSelectionController controller(gallery(id), standRepository.get(), &notifier,
                                            transfers());
        waitForTask(controller.fetchData());
        QCOMPARE(controller.selectedImages().size(), selectedTotal);
        QCOMPARE(controller.selectedImagesCount(), selectedTotal);
        QVERIFY(!controller.isIncomplete());

        waitForTask(controller.sendLockStatus());
        QVERIFY(controller.isLocked());
        // The same call locks or unlocks depending on the current state, so the second one takes
        // the first back.
        waitForTask(controller.sendLockStatus());
        QVERIFY(!controller.isLocked());
        controller.setMaxSelectionsText("250");
        waitForTask(controller.sendMaxSelections());
        QCOMPARE(controller.maxSelections(), 250);
        // Read from the service directly, so that the new maximum is proved to be stored there and
        // not just held by the controller.
        const auto info = stand.service.request(
            "GET", stand.api("events/gallery-selection/" + id + "/"), {}, stand.access.toUtf8());
        QCOMPARE(info.json.object().value("data").toObject().value("max_selections").toInt(), 250);

        // 20 of the originals lie on the disk, named in other letter case.
        const QStringList names = controller.buildSelectedImageFileNames();
        const QString originals = dir.filePath("originals");
        QDir().mkpath(originals);
        for (const QString &name : names.mid(0, 20)) {
            // Turns the name into one that differs in letter case alone: IMG_0001.JPG becomes
            // img_0001.jpg, and a name already in lower case is put in upper case.
            QFile file(
                QDir(originals).filePath(name.toLower() == name ? name.toUpper() : name.toLower()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("original");
        }
        prompts.answers = {originals, dir.filePath("copies")};
        QVERIFY(waitForTask(controller.copySelected(), 60s));
        QCOMPARE(QDir(dir.filePath("copies")).entryList(QDir::Files).size(), 20);

        const QString target = dir.filePath("downloads");
        // The download asks for one folder, the target, unlike the copy with its two prompts.
        prompts.answers = {target};
        QVERIFY(waitForTask(controller.downloadSelected(), 120s));
        const QStringList downloaded = QDir(target).entryList(QDir::Files);
        // Equal numbers mean that no two downloads shared a file name and overwrote each other.
        QCOMPARE(downloaded.size(), selectedTotal);
        QVERIFY(downloaded.contains(names.first()));
        QFile first(QDir(target).filePath(names.first()));
        QVERIFY(first.open(QIODevice::ReadOnly));
        QVERIFY(first.read(3).startsWith("\xFF\xD8\xFF")); // a JPEG, not an error page
        QCOMPARE(opened.folders.last(), target);
    }
};

// Creates the application object, which the clipboard checks and the waiting for tasks depend on.
QTEST_MAIN(PhotoSelectionControllerTest)
#include "PhotoSelectionControllerTest.moc"
