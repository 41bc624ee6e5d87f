// Downloading the full-size images of a selection from a local HTTP server: names that come
// from outside, failed and partial transfers, cancel, and progress.

#include "TransferTestSupport.h"
#include "UploadTestSupport.h"
#include "core/AppSettings.h"
#include "services/transfers/FileDownloadService.h"
#include "support/LoopbackHttpServer.h"
#include "support/TaskWait.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace pivra;
using namespace pivra::test;
using namespace std::chrono_literals;

namespace {

// Runs the download service against a local HTTP server and then looks at what is really on disk,
// what the user was told and which folders were opened. The path of a requested URL picks the
// server's behaviour: an error status, a body that stops short, a missing length, an oversized
// body, or a text that repeats the path. Before each test init() builds a new service and clears
// the recorded notices, folders and progress values. The temporary root is shared, so each test
// works in a subfolder of its own.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden and system entries are included so that dot files, left-over temporary files and links
// whose target does not exist are listed too. The sort puts capitals before small letters and "x
// (1).jpg" before "x.jpg", which the expected lists rely on.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

// The service is declared after the server, notifier and folder recorder it uses, so it is
// destroyed before them.
class DownloadTest : public QObject
{
    Q_OBJECT

    QTemporaryDir root;
    LoopbackHttpServer server;
    RecordingNotifier notifier;
    OpenedFolders opened;
    std::unique_ptr<FileDownloadService> service;
    QList<DownloadProgress> progress; // every value the run showed

    QString url(const QString &path) const { return server.url(path).toString(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(server.listen());
        AppSettings settings = AppSettings::defaults();
        settings.apiBaseUrl = server.url(QStringLiteral("/api/v5/"));
        // The settings are set through a static call and are not restored by init(), so they stay
        // in force for the tests that follow.
        AppSettings::setCurrent(settings);
        server.setHandler([](const RawRequest &request) -> std::optional<RawResponse> {
            const QByteArray path = request.path;
            if (path.startsWith("/missing"))
                return RawResponse{.status = 404, .body = "{\"detail\": \"Not found.\"}"};
            if (path.startsWith("/broken"))
                return RawResponse{.status = 500, .body = "oops"};
            // Sends 4096 bytes but states a length of 1048576. Progress rises above 0, to about
            // 0.004, and the transfer cannot complete, which gives a test time to cancel in the
            // middle of a file.
            if (path.startsWith("/stall"))
                return RawResponse{.body = QByteArray(4096, 'p'), .declaredLength = 1 << 20};
            if (path.startsWith("/nolength"))
                return RawResponse{.body = "no length given", .omitLength = true};
            if (path.startsWith("/empty"))
                return RawResponse{.body = {}};
            if (path.startsWith("/big"))
                return RawResponse{.body = QByteArray(3000, 'b')};
            // Without a stated length, an oversized body can be noticed only by counting the bytes
            // as they come in.
            if (path.startsWith("/unstated-big"))
                return RawResponse{.body = QByteArray(3000, 'b'), .omitLength = true};
            // Every other path answers its own text, so each file shows where it came from.
            return RawResponse{.body = "bytes of " + path};
        });
    }

    void init()
    {
        notifier.notices.clear();
        opened.folders.clear();
        progress.clear();
        // A new service for each test keeps a size limit or a cancel from one test out of the
        // next.
        service = std::make_unique<FileDownloadService>(&notifier, opened.opener());
        // Removes the pause at the end of a run so that the tests do not wait for it.
        service->setFinishPause(0ms);
        connect(service.get(), &FileDownloadService::downloadProgressChanged, this,
                [this] { progress << service->downloadProgressOrEmpty(); });
    }

    void savesEveryFileUnderASafeName()
    {
        // The folder lies two levels below the root and does not exist yet, so the run has to
        // create it. Two levels are also what "../../escaped.jpg" would climb, ending in the root
        // itself.
        const QString folder = root.filePath("all/new");
        const QList<DownloadingImage> images{
            {"../../escaped.jpg", url("/a.jpg")},
            {"dup.jpg", url("/b.jpg")},
            {"DUP.jpg", url("/c.jpg")},
            {"", url("/media/tok/from-url.jpg?signature=x/y")},
            {"nolength.jpg", url("/nolength")},
            {"zero.jpg", url("/empty")},
        };

        // The empty name is filled from the last part of the URL's path. The slash inside the
        // query must not count, or the file would be called "y".
        QVERIFY(waitForTask(service->downloadFiles(images, folder)));

        // "dup.jpg" and "DUP.jpg" count as the same name although their case differs, so the
        // second is numbered. On a file system that ignores case it would otherwise land on the
        // first.
        QCOMPARE(filesIn(folder), (QStringList{"DUP (1).jpg", "dup.jpg", "escaped.jpg",
                                               "from-url.jpg", "nolength.jpg", "zero.jpg"}));
        QVERIFY(!QFile::exists(root.filePath("escaped.jpg")));
        QCOMPARE(readFile(QDir(folder).filePath("dup.jpg")), "bytes of /b.jpg");
        QCOMPARE(readFile(QDir(folder).filePath("DUP (1).jpg")), "bytes of /c.jpg");
        QCOMPARE(readFile(QDir(folder).filePath("nolength.jpg")), "no length given");
        // readFile() also returns nothing when a file cannot be opened. That zero.jpg exists is
        // shown by the folder listing above.
        QCOMPARE(readFile(QDir(folder).filePath("zero.jpg")), QByteArray());
        QCOMPARE(opened.folders, QStringList{folder});
        // One plain closing line with the counts, no error.
        QCOMPARE(notifier.notices.size(), 1);
        QCOMPARE(notifier.notices.first().message, QStringLiteral("Downloaded 6 of 6 images."));

        for (const DownloadProgress &p : std::as_const(progress)) {
            // The empty file is the reason for the finite check: 0 bytes received of 0 would give
            // a value that is not a number.
            QVERIFY2(std::isfinite(p.progress()) && p.progress() >= 0 && p.progress() <= 1,
                     qPrintable(p.fileName()));
            // Without a stated length the bar stays at 0 for that file.
            if (p.fileName() == u"nolength.jpg")
                QCOMPARE(p.progress(), 0.0);
        }
        // The last progress value stays readable after the run, though the service no longer
        // counts as downloading and the panel is hidden.
        QCOMPARE(service->downloadProgress()->fileName(), QStringLiteral("Complete"));
        QVERIFY(!service->isDownloading());
        QVERIFY(!service->progressPanelShown());
    }

    void aFailedFileIsReportedAndNeverSaved()
    {
        const QString folder = root.filePath("failures");
        QDir().mkpath(folder);
        QFile keep(QDir(folder).filePath("keep.jpg"));
        // The file is in place before the run and shares its name with the image whose transfer
        // fails.
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("the studio's earlier download");
        keep.close();

        const QList<DownloadingImage> images{
            {"missing.jpg", url("/missing")},
            {"keep.jpg", url("/broken")},
            {"fine.jpg", url("/fine.jpg")},
        };
        // One failed file makes the result false, but the run goes on: fine.jpg comes after both
        // failures and is still saved.
        QVERIFY(!waitForTask(service->downloadFiles(images, folder)));

        // A reply other than 2xx is no image; an existing file survives a failed transfer.
        QCOMPARE(filesIn(folder), (QStringList{"fine.jpg", "keep.jpg"}));
        QCOMPARE(readFile(QDir(folder).filePath("keep.jpg")), "the studio's earlier download");
        // The errors are expected in the order of the list, and the first must contain the status
        // code.
        const QStringList errors = notifier.messagesTitled("Download Error");
        QCOMPARE(errors.size(), 2);
        QVERIFY2(errors.at(0).startsWith("Failed to download missing.jpg: ") &&
                     errors.at(0).contains("404"),
                 qPrintable(errors.at(0)));
        QVERIFY(errors.at(1).startsWith("Failed to download keep.jpg: "));
        // The folder is opened although two files failed, since one image did arrive.
        QCOMPARE(opened.folders, QStringList{folder});
    }

    void cancelDeletesThePartialFileAndSkipsTheRest()
    {
        const QString folder = root.filePath("cancel");
        const QList<DownloadingImage> images{
            {"1.jpg", url("/1.jpg")}, {"2.jpg", url("/2.jpg")}, {"3.jpg", url("/stall")},
            {"4.jpg", url("/4.jpg")}, {"5.jpg", url("/5.jpg")},
        };
        FileDownloadService *raw = service.get();
        bool secondRunRefused = false;
        // The lambda captures local variables by reference, so it must be disconnected before this
        // function returns.
        connect(raw, &FileDownloadService::downloadProgressChanged, this, [&] {
            const DownloadProgress p = raw->downloadProgressOrEmpty();
            // current() counts from 0, so 2 means the third file, the one that stalls. Waiting for
            // progress above 0 makes sure that some of its bytes have arrived before the cancel.
            if (p.current() == 2 && p.progress() > 0 && raw->isDownloading()) {
                // Part of the third file has arrived: a second run is refused, then cancel.
                auto second = raw->downloadFiles({{"x.jpg", url("/x.jpg")}}, folder);
                // The refused call still returns a task, which must finish with false. The limit
                // of 5 seconds stops the test from hanging if a second run were started after all.
                secondRunRefused = !waitForTask(std::move(second), 5s);
                raw->cancelDownload();
            }
        });

        QVERIFY(!waitForTask(service->downloadFiles(images, folder)));

        QVERIFY(secondRunRefused);
        // Files finished before the cancel are kept, the partial 3.jpg is gone, and 4.jpg and
        // 5.jpg were not begun.
        QCOMPARE(filesIn(folder), (QStringList{"1.jpg", "2.jpg"}));
        for (const DownloadProgress &p : std::as_const(progress))
            QVERIFY(p.fileName() != u"Complete");
        // A cancel is the user's choice and must not be reported as a failed download.
        QVERIFY(notifier.messagesTitled("Download Error").isEmpty());
        QCOMPARE(opened.folders, QStringList{folder});
        QVERIFY(!service->isDownloading());

        // A new run afterwards is not affected by the earlier cancel.
        disconnect(raw, &FileDownloadService::downloadProgressChanged, this, nullptr);
        // The disconnect above names no slot, so it also removes the recording connection made in
        // init(). The list index starts at 0, so entries 3 and 4 are 4.jpg and 5.jpg.
        QVERIFY(waitForTask(service->downloadFiles({images.at(3), images.at(4)}, folder)));
        QCOMPARE(filesIn(folder), (QStringList{"1.jpg", "2.jpg", "4.jpg", "5.jpg"}));
    }

    // The studio's folder already holds its masters, a shell start-up file and a planted link:
    // none of them is replaced or written through.
    void nothingOnDiskIsReplacedOrWrittenThrough()
    {
        const QString folder = root.filePath("shoot");
        // Stands for a place beyond the download folder. It starts empty, so a file found there at
        // the end must have been written through a link.
        const QString outside = root.filePath("outside");
        QDir().mkpath(folder);
        QDir().mkpath(outside);
        // Returns true only if the file opened and the full number of bytes was accepted, so a
        // failed set-up stops the test at once.
        const auto write = [](const QString &path, const QByteArray &bytes) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        const QDir dir(folder);
        QVERIFY(write(dir.filePath("IMG_0001.JPG"), "the full-size edited master"));
        // Holds exactly what the server answers for this path, which makes it the one file that is
        // already there with the same content.
        QVERIFY(write(dir.filePath("same.jpg"), "bytes of /same.jpg"));
        QVERIFY(write(dir.filePath(".bashrc"), "the user's shell set-up"));
        // The target does not exist. QFile::exists() follows links and reports false for such a
        // one, so a name test based on it alone would take linked.jpg as free and write to the
        // target.
        QVERIFY(QFile::link(QDir(outside).filePath("target.jpg"), dir.filePath("linked.jpg")));
        // Occupies the first alternative name for IMG_0002.JPG with another dangling link, so the
        // search for a free name has to go on to "(2)".
        QVERIFY(QFile::link(QDir(outside).filePath("hidden"), dir.filePath("IMG_0002 (1).JPG")));
        QVERIFY(write(dir.filePath("IMG_0002.JPG"), "another master"));

        const QList<DownloadingImage> images{
            {"IMG_0001.JPG", url("/IMG_0001.JPG")}, {"same.jpg", url("/same.jpg")},
            {".bashrc", url("/.bashrc")},           {"linked.jpg", url("/linked.jpg")},
            {"IMG_0002.JPG", url("/IMG_0002.JPG")},
        };
        QVERIFY(waitForTask(service->downloadFiles(images, folder)));

        QCOMPARE(readFile(dir.filePath("IMG_0001.JPG")), "the full-size edited master");
        QCOMPARE(readFile(dir.filePath("IMG_0001 (1).JPG")), "bytes of /IMG_0001.JPG");
        QCOMPARE(readFile(dir.filePath(".bashrc")), "the user's shell set-up");
        // A name that begins with a dot is not used at all, not even with a number added. The
        // replacement takes the image's place in the list, counted from 1: .bashrc is the third.
        QCOMPARE(readFile(dir.filePath("image-3.jpg")), "bytes of /.bashrc");
        QVERIFY(QFileInfo(dir.filePath("linked.jpg")).isSymLink());
        QCOMPARE(readFile(dir.filePath("linked (1).jpg")), "bytes of /linked.jpg");
        QCOMPARE(readFile(dir.filePath("IMG_0002 (2).JPG")), "bytes of /IMG_0002.JPG");
        QVERIFY(QDir(outside).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
        // The identical file is counted, not copied again; no temporary file is left.
        QCOMPARE(filesIn(folder),
                 (QStringList{".bashrc", "IMG_0001 (1).JPG", "IMG_0001.JPG", "IMG_0002 (1).JPG",
                              "IMG_0002 (2).JPG", "IMG_0002.JPG", "image-3.jpg", "linked (1).jpg",
                              "linked.jpg", "same.jpg"}));
        // Four images were saved under new names, and same.jpg is the one counted as already
        // there.
        QVERIFY(notifier.hasMessageStartingWith("Downloaded 4 of 5 images. 1 already there."));

        // A second run into the same folder adds nothing.
        notifier.notices.clear();
        QVERIFY(waitForTask(service->downloadFiles(images, folder)));
        // Six entries from the set-up and four new files make ten. The second run has to recognise
        // its own numbered copies by content, or the folder would grow with each repeat.
        QCOMPARE(filesIn(folder).size(), 10);
        QVERIFY(notifier.hasMessageStartingWith("Downloaded 0 of 5 images. 5 already there."));
    }

    // A run with failures names them in a notice that stays, and never reads "Complete".
    void failuresAndOversizedFilesAreNamedAtTheEnd()
    {
        const QString folder = root.filePath("limits");
        // Both large bodies are 3000 bytes. One states its length and the other does not, and the
        // limit must hold in either case.
        service->setMaxFileBytes(2000);
        const QList<DownloadingImage> images{
            {"A.jpg", url("/missing")},   {"fine.jpg", url("/fine.jpg")},
            {"big.jpg", url("/big")},     {"unstated.jpg", url("/unstated-big")},
        };
        QVERIFY(!waitForTask(service->downloadFiles(images, folder)));

        QCOMPARE(filesIn(folder), QStringList{"fine.jpg"});
        // The notice lists the failures in the order of the images, each with a short reason: the
        // status code for a refused request, the limit for a file that is too large.
        QCOMPARE(notifier.messagesTitled("Download Incomplete"),
                 QStringList{"Downloaded 1 of 4 images. Not downloaded: A.jpg (404), big.jpg "
                             "(larger than 2000 bytes), unstated.jpg (larger than 2000 bytes)"});
        for (const DownloadProgress &p : std::as_const(progress))
            QVERIFY(p.fileName() != u"Complete");
    }

    void anEmptyListStartsNothing()
    {
        // With nothing to do the result is false. No progress is shown, no folder is opened, and
        // the target folder is not even created.
        QVERIFY(!waitForTask(service->downloadFiles({}, root.filePath("none"))));
        QVERIFY(progress.isEmpty());
        QVERIFY(opened.folders.isEmpty());
        QVERIFY(!QFileInfo::exists(root.filePath("none")));
    }
};

// The service is driven without widgets, so the test runs on a QCoreApplication and needs no
// display.
QTEST_GUILESS_MAIN(DownloadTest)
#include "DownloadTest.moc"
