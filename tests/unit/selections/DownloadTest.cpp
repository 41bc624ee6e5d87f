// Downloading the full-size images of a selection from a local HTTP server: names that come
// from outside, failed and partial transfers, cancel, and progress.

#include "TransferTestSupport.h"
#include "UploadTestSupport.h"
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

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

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
        server.setHandler([](const RawRequest &request) -> std::optional<RawResponse> {
            const QByteArray path = request.path;
            if (path.startsWith("/missing"))
                return RawResponse{.status = 404, .body = "{\"detail\": \"Not found.\"}"};
            if (path.startsWith("/broken"))
                return RawResponse{.status = 500, .body = "oops"};
            if (path.startsWith("/stall"))
                return RawResponse{.body = QByteArray(4096, 'p'), .declaredLength = 1 << 20};
            if (path.startsWith("/nolength"))
                return RawResponse{.body = "no length given", .omitLength = true};
            if (path.startsWith("/empty"))
                return RawResponse{.body = {}};
            // Every other path answers its own text, so each file shows where it came from.
            return RawResponse{.body = "bytes of " + path};
        });
    }

    void init()
    {
        notifier.notices.clear();
        opened.folders.clear();
        progress.clear();
        service = std::make_unique<FileDownloadService>(&notifier, opened.opener());
        service->setFinishPause(0ms);
        connect(service.get(), &FileDownloadService::downloadProgressChanged, this,
                [this] { progress << service->downloadProgressOrEmpty(); });
    }

    void savesEveryFileUnderASafeName()
    {
        const QString folder = root.filePath("all/new");
        const QList<DownloadingImage> images{
            {"../../escaped.jpg", url("/a.jpg")},
            {"dup.jpg", url("/b.jpg")},
            {"DUP.jpg", url("/c.jpg")},
            {"", url("/media/tok/from-url.jpg?signature=x/y")},
            {"nolength.jpg", url("/nolength")},
            {"zero.jpg", url("/empty")},
        };

        QVERIFY(waitForTask(service->downloadFiles(images, folder)));

        QCOMPARE(filesIn(folder), (QStringList{"DUP (1).jpg", "dup.jpg", "escaped.jpg",
                                               "from-url.jpg", "nolength.jpg", "zero.jpg"}));
        QVERIFY(!QFile::exists(root.filePath("escaped.jpg")));
        QCOMPARE(readFile(QDir(folder).filePath("dup.jpg")), "bytes of /b.jpg");
        QCOMPARE(readFile(QDir(folder).filePath("DUP (1).jpg")), "bytes of /c.jpg");
        QCOMPARE(readFile(QDir(folder).filePath("nolength.jpg")), "no length given");
        QCOMPARE(readFile(QDir(folder).filePath("zero.jpg")), QByteArray());
        QCOMPARE(opened.folders, QStringList{folder});
        QVERIFY(notifier.notices.isEmpty());

        for (const DownloadProgress &p : std::as_const(progress)) {
            QVERIFY2(std::isfinite(p.progress()) && p.progress() >= 0 && p.progress() <= 1,
                     qPrintable(p.fileName()));
            // Without a stated length the bar stays at 0 for that file.
            if (p.fileName() == u"nolength.jpg")
                QCOMPARE(p.progress(), 0.0);
        }
        QCOMPARE(service->downloadProgress()->fileName(), QStringLiteral("Complete"));
        QVERIFY(!service->isDownloading());
        QVERIFY(!service->progressPanelShown());
    }

    void aFailedFileIsReportedAndNeverSaved()
    {
        const QString folder = root.filePath("failures");
        QDir().mkpath(folder);
        QFile keep(QDir(folder).filePath("keep.jpg"));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("the studio's earlier download");
        keep.close();

        const QList<DownloadingImage> images{
            {"missing.jpg", url("/missing")},
            {"keep.jpg", url("/broken")},
            {"fine.jpg", url("/fine.jpg")},
        };
        QVERIFY(!waitForTask(service->downloadFiles(images, folder)));

        // A reply other than 2xx is no image; an existing file survives a failed transfer.
        QCOMPARE(filesIn(folder), (QStringList{"fine.jpg", "keep.jpg"}));
        QCOMPARE(readFile(QDir(folder).filePath("keep.jpg")), "the studio's earlier download");
        const QStringList errors = notifier.messagesTitled("Download Error");
        QCOMPARE(errors.size(), 2);
        QVERIFY2(errors.at(0).startsWith("Failed to download missing.jpg: ") &&
                     errors.at(0).contains("404"),
                 qPrintable(errors.at(0)));
        QVERIFY(errors.at(1).startsWith("Failed to download keep.jpg: "));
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
        connect(raw, &FileDownloadService::downloadProgressChanged, this, [&] {
            const DownloadProgress p = raw->downloadProgressOrEmpty();
            if (p.current() == 2 && p.progress() > 0 && raw->isDownloading()) {
                // Part of the third file has arrived: a second run is refused, then cancel.
                auto second = raw->downloadFiles({{"x.jpg", url("/x.jpg")}}, folder);
                secondRunRefused = !waitForTask(std::move(second), 5s);
                raw->cancelDownload();
            }
        });

        QVERIFY(!waitForTask(service->downloadFiles(images, folder)));

        QVERIFY(secondRunRefused);
        QCOMPARE(filesIn(folder), (QStringList{"1.jpg", "2.jpg"}));
        for (const DownloadProgress &p : std::as_const(progress))
            QVERIFY(p.fileName() != u"Complete");
        QVERIFY(notifier.messagesTitled("Download Error").isEmpty());
        QCOMPARE(opened.folders, QStringList{folder});
        QVERIFY(!service->isDownloading());

        // A new run afterwards is not affected by the earlier cancel.
        disconnect(raw, &FileDownloadService::downloadProgressChanged, this, nullptr);
        QVERIFY(waitForTask(service->downloadFiles({images.at(3), images.at(4)}, folder)));
        QCOMPARE(filesIn(folder), (QStringList{"1.jpg", "2.jpg", "4.jpg", "5.jpg"}));
    }

    void anEmptyListStartsNothing()
    {
        QVERIFY(!waitForTask(service->downloadFiles({}, root.filePath("none"))));
        QVERIFY(progress.isEmpty());
        QVERIFY(opened.folders.isEmpty());
        QVERIFY(!QFileInfo::exists(root.filePath("none")));
    }
};

QTEST_GUILESS_MAIN(DownloadTest)
#include "DownloadTest.moc"
