// pivra-bench-watch --service BIN [--files N] [--seconds S] [--idle-files N] [--idle-seconds S]
//
// Figures of the folder watch, with its real windows (2 s of stability, a listing every 5 s):
//  latency  N pictures (default 200, 1600 x 1200) copied into a watched folder over S seconds
//           (default 60), every fifth written in five pieces over five seconds; for each file
//           the delay from its last byte written, and from the moment the watch judged it
//           complete, to the start of its upload (median and worst). Originals are sent, so the
//           figures are the watch's and the queue's, not the down-scaler's.
//  idle     the CPU time the process uses while it watches a folder of N files (default 10,000)
//           that the queue already knows, over S seconds (default 30), after the first listing.

#include "../common/BenchClient.h"
#include "../common/BenchStandIn.h"
#include "data/api/ApiClient.h"
#include "data/projects/ApiProjectProvider.h"
#include "data/projects/ProjectRepository.h"
#include "services/uploads/DbController.h"
#include "services/uploads/FolderWatchService.h"
#include "services/uploads/GalleryUploadService.h"
#include "support/ServiceProcess.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

using namespace pivra;
using namespace std::chrono_literals;

using Quiet = bench::QuietNotifier;
using Tokens = bench::FixedTokens;
using bench::cpuSeconds;
using bench::print;

namespace {

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Runs a nested event loop instead of sleeping: a blocked thread would deliver none of the timers
// and signals the benchmarks wait for. The caller's own handlers can therefore run before this
// returns.
void spin(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// Tests the condition before the clock, so one that already holds succeeds whatever the limit.
// Polling every 20 ms does not blur the latency figures, as those are stamped in the handlers; it
// only lets a timeout overrun the limit slightly.
bool spinUntil(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit.count())
            return false;
        spin(20ms);
    }
    return true;
}

// Builds a JPEG whose pattern depends on the seed, so different seeds give different pictures.
// Pixel (10, 4) with seed 1 gets red 70 + 31 = 101, green 20 + 3 = 23 and blue 10 ^ 4 ^ 1 = 15.
QByteArray picture(int seed, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Format_RGB32 stores a pixel in 32 bits, which is what lets a scan line be addressed as
        // QRgb; another format would need other access.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x * 7 + seed * 31) % 256, (y * 5 + x / 3) % 256, (x ^ y ^ seed) % 256);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.jpg"));
    image.save(path, "JPEG", 90);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Takes the list by value because sorting reorders it. For an even count the median is the upper
// of the two middle values: 10, 20, 30, 40 gives index 2, so median 30 and worst 40.
QString percentiles(QList<qint64> values)
{
    if (values.isEmpty())
        return QStringLiteral("no values");
    std::sort(values.begin(), values.end());
    return QStringLiteral("median %1 ms, worst %2 ms")
        .arg(values.at(values.size() / 2))
        .arg(values.last());
}

// The client side over a signed-in stand-in: queue, upload service and watch service.
struct Stack
{
    test::ServiceProcess service;
    Tokens tokens;
    std::unique_ptr<ApiClient> client;
    QTemporaryDir home;
    std::unique_ptr<DbController> db;
    Quiet notifier;
    std::unique_ptr<GalleryUploadService> uploads;
    std::unique_ptr<FolderWatchService> watches;

    // Builds from the bottom up: the service must run before it can give a token and a base URL,
    // and the database must be open before the upload and watch services receive it. On false the
    // later pointers stay null, which the destructor allows for.
    bool start()
    {
        if (!service.start()) {
            print(QStringLiteral("the stand-in service did not start: ") + service.errorText());
            return false;
        }
        tokens.access = service.signIn().first;
        client = std::make_unique<ApiClient>(service.baseUrl());
        client->setTokenSource(&tokens);
        db = std::make_unique<DbController>(home.filePath(QStringLiteral("queue")));
        if (!db->initDatabase())
            return false;
        // The upload service and the watch each own a repository and provider, but both providers
        // share the one signed-in client, which Stack keeps.
        uploads = std::make_unique<GalleryUploadService>(
            std::make_unique<ProjectRepository>(std::make_unique<ApiProjectProvider>(client.get())),
            db.get(), &notifier);
        uploads->setFinishPause(0ms);
        watches = std::make_unique<FolderWatchService>(
            uploads.get(), db.get(),
            std::make_unique<ProjectRepository>(std::make_unique<ApiProjectProvider>(client.get())),
            &notifier);
        return true;
    }

    QString createGallery(const QString &name)
    {
        return bench::createGallery(service, tokens.access, name);
    }

    // Watching stops first, then an active upload run gets up to 60 s to end while the services
    // still exist. Both pointers are tested because start() may have returned before creating
    // them.
    ~Stack()
    {
        if (watches) {
            for (const QString &gallery : watches->watchedGalleries())
                watches->stopWatching(gallery);
        }
        if (uploads)
            spinUntil([this] { return !uploads->isRunActive(); }, 60s);
    }
};

bool benchLatency(int files, int seconds)
{
    Stack stack;
    if (!stack.start())
        return false;
    const QString gallery = stack.createGallery(QStringLiteral("bench watch"));
    QTemporaryDir folder;
    // Joins the two signals: the watch reports a path with its record id, while the upload
    // service's start is stored here by id alone.
    QHash<qint64, QString> pathOfRecord;
    QHash<QString, qint64> judgedAt;
    // A run may start a record before the watch has reported queueing it: start times are kept
    // by record and matched to files once every upload started.
    QHash<qint64, qint64> startedAtRecord;
    QHash<QString, qint64> writtenAt;
    QObject::connect(stack.watches.get(), &FolderWatchService::fileQueued,
                     [&](const QString &, const QString &path, qint64 id) {
                         pathOfRecord[id] = path;
                         // The time of the queueing signal stands for the moment the watch judged
                         // the file complete.
                         judgedAt[path] = now();
                     });
    QObject::connect(stack.uploads.get(), &GalleryUploadService::uploadStarted,
                     [&](qint64 id, const QString &) {
                         // Keeps the first start of a record, so a later start of the same one
                         // does not lengthen its delay.
                         if (!startedAtRecord.contains(id))
                             startedAtRecord[id] = now();
                     });
    // Watching begins after both handlers are connected, so no queueing or start goes unrecorded.
    if (!stack.watches->startWatching(gallery, folder.path(), false, false))
        return false;

    print(QStringLiteral("latency: %1 pictures over %2 s into a watched folder...")
              .arg(files)
              .arg(seconds));
    // Eight pictures are encoded up front and reused in turn, which keeps JPEG encoding out of the
    // timed part.
    QList<QByteArray> pictures;
    for (int i = 0; i < 8; ++i)
        pictures.append(picture(i, 1600, 1200));
    // Context object of the write timers. It is declared after the folder and the hashes, so on an
    // early return it is destroyed before them and the timers still pending are dropped instead of
    // writing through dead references.
    QObject writer;
    // Whole milliseconds between files: 200 files over 60 s start 300 ms apart. The test also
    // avoids dividing by zero when no files are asked for.
    const int spacing = files > 1 ? seconds * 1000 / files : 0;
    for (int i = 0; i < files; ++i) {
        const QString path =
            folder.filePath(QStringLiteral("EV_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        const QByteArray bytes = pictures.at(i % pictures.size());
        const int pieces = i % 5 == 0 ? 5 : 1;
        // Precise timers: coarse ones may fire 5 % off and write a file's pieces out of order.
        for (int piece = 0; piece < pieces; ++piece) {
            // Pieces are a second apart, so a five-piece file starting at 1500 ms gets its last
            // piece at 5500 ms. Path, bytes and piece numbers are captured by value because the
            // loop variables are gone when the timer fires.
            QTimer::singleShot(
                i * spacing + piece * 1000, Qt::PreciseTimer, &writer,
                [&, path, bytes, piece, pieces] {
                    QFile file(path);
                    file.open(piece == 0 ? QIODevice::WriteOnly : QIODevice::Append);
                    // A piece ends where the next begins, so rounding loses no byte: 1003 bytes in
                    // five pieces split at 200, 401, 601 and 802.
                    const qsizetype from = bytes.size() * piece / pieces;
                    file.write(bytes.mid(from, bytes.size() * (piece + 1) / pieces - from));
                    file.close();
                    // Stamped after close(), when buffered bytes have been handed to the system,
                    // and only for the last piece.
                    if (piece == pieces - 1)
                        writtenAt[path] = now();
                });
        }
    }
    // Taken after the pictures are encoded. The writes run in this process too, so their cost is
    // part of the CPU figure.
    const auto cpuBefore = cpuSeconds();
    // Allows two minutes beyond the writing time, 180 s by default, for the stability wait, the
    // listings and the queue.
    if (!spinUntil([&] { return startedAtRecord.size() == files; },
                   std::chrono::seconds(seconds + 120))) {
        print(QStringLiteral("only %1 of %2 uploads started")
                  .arg(startedAtRecord.size())
                  .arg(files));
        return false;
    }
    QHash<QString, qint64> startedAt;
    for (auto it = startedAtRecord.cbegin(); it != startedAtRecord.cend(); ++it)
        startedAt[pathOfRecord.value(it.key())] = it.value();
    const auto cpu = cpuSeconds() - cpuBefore;
    QList<qint64> fromWrite;
    QList<qint64> fromJudged;
    for (auto it = startedAt.cbegin(); it != startedAt.cend(); ++it) {
        // A file finished at 1000 ms, queued at 4200 and started at 4250 counts 3250 ms from its
        // last byte and 50 ms from the judgement.
        fromWrite.append(it.value() - writtenAt.value(it.key()));
        // Started before the queueing was reported: no wait after the judgement.
        fromJudged.append(std::max<qint64>(0, it.value() - judgedAt.value(it.key())));
    }
    print(QStringLiteral("  last byte written -> upload start: %1").arg(percentiles(fromWrite)));
    print(QStringLiteral("  judged complete   -> upload start: %1").arg(percentiles(fromJudged)));
    print(QStringLiteral("  process CPU while it lasted: %1 s").arg(cpu, 0, 'f', 2));
    return true;
}

// Fills folder and queue with the same files before watching starts, so the measured span holds
// the cost of repeated listings rather than of uploads.
bool benchIdle(int files, int seconds)
{
    Stack stack;
    if (!stack.start())
        return false;
    const QString gallery = stack.createGallery(QStringLiteral("bench idle"));
    QTemporaryDir folder;
    const QString original = folder.filePath(QStringLiteral(".original"));
    {
        QFile file(original);
        file.open(QIODevice::WriteOnly);
        file.write(picture(1, 64, 48));
    }
    print(QStringLiteral("idle: %1 known files in the watched folder...").arg(files));
    // The queue knows every file as sent, as after an evening of watching.
    for (int i = 0; i < files; ++i) {
        const QString path =
            folder.filePath(QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        // Hard links give thousands of names to one stored picture, so setup copies no image data.
        // They need a single file system, which holds as the original lies in the same folder.
        if (::link(QFile::encodeName(original).constData(), QFile::encodeName(path).constData()) !=
            0)
            return false;
        DbPendingUploads record;
        record.fileName = QFileInfo(path).fileName();
        record.filePath = path;
        record.galleryId = gallery;
        record.isUploaded = true;
        stack.db->insertPendingUpload(record);
    }
    QElapsedTimer listing;
    listing.start();
    // Times a single listing by itself, as a yardstick for the CPU figure below.
    const FolderListing once = listJpegFiles(folder.path(), false);
    print(QStringLiteral("  one listing of the folder: %1 ms (%2 files)")
              .arg(listing.elapsed())
              .arg(once.files.size()));

    if (!stack.watches->startWatching(gallery, folder.path(), false, true))
        return false;
    spin(3s); // the first listing and the gallery's names
    // Read before the measured span, so the sent and waiting counts printed below describe its
    // start.
    const auto status = stack.watches->status(gallery);
    const double before = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    spin(std::chrono::seconds(seconds));
    const double used = cpuSeconds() - before;
    // Uses the measured time rather than the requested one, since the loop may return late. 0.15 s
    // of CPU over 30 s prints as 0.50 %.
    const double wall = clock.elapsed() / 1000.0;
    print(
        QStringLiteral("  CPU over %1 s of watching: %2 s (%3 % of one core); %4 sent, %5 waiting")
            .arg(wall, 0, 'f', 1)
            .arg(used, 0, 'f', 3)
            .arg(100.0 * used / wall, 0, 'f', 2)
            .arg(status ? status->sent : -1)
            .arg(status ? status->waiting : -1));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption serviceOption(QStringLiteral("service"),
                                           QStringLiteral("pivra-service"), QStringLiteral("BIN"));
    const QCommandLineOption filesOption(QStringLiteral("files"), QStringLiteral("pictures"),
                                         QStringLiteral("N"), QStringLiteral("200"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("spread"),
                                           QStringLiteral("S"), QStringLiteral("60"));
    const QCommandLineOption idleFilesOption(QStringLiteral("idle-files"), QStringLiteral("files"),
                                             QStringLiteral("N"), QStringLiteral("10000"));
    const QCommandLineOption idleSecondsOption(QStringLiteral("idle-seconds"),
                                               QStringLiteral("seconds"), QStringLiteral("S"),
                                               QStringLiteral("30"));
    parser.addOptions(
        {serviceOption, filesOption, secondsOption, idleFilesOption, idleSecondsOption});
    parser.process(app);
    // service.start() takes no path, so the binary is named through the environment, which must be
    // set before the first Stack starts.
    qputenv("PIVRA_SERVICE_BIN", parser.value(serviceOption).toLocal8Bit());

    const bool latency =
        benchLatency(parser.value(filesOption).toInt(), parser.value(secondsOption).toInt());
    const bool idle =
        benchIdle(parser.value(idleFilesOption).toInt(), parser.value(idleSecondsOption).toInt());
    // Both parts have run by now, so a failed latency part does not suppress the idle figures. The
    // status tells whether the parts completed, not whether the figures are good.
    return latency && idle ? 0 : 1;
}
