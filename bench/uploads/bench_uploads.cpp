// pivra-bench-uploads --service BIN --pictures DIR [--cases LIST] [--files N] [--records N]
//                     [--rounds N] [--kbps LIST]
//
// Figures of the upload queue (--cases picks among them, comma-separated; default all three):
//  recording  N pending files (default 10,000): one database write each, as a run does before
//             sending anything; both the bare writes and the whole preparation phase of a run
//             (existence check, extension filter, record) are timed;
//  local      full upload runs of --files pictures (default 200) against the stand-in service on
//             loopback, with and without down-scaling: files per second and megabytes sent;
//  throttled  down-scaled runs of --files pictures over a storage link throttled to each rate of
//             --kbps (default 20000 and 100000 kilobits a second), with the next file's copy made
//             while the current one travels and without: wall time against the bound
//             files x max(preparation, transfer) of the run's own per-file figures. The stand-in
//             makes display sizes only on request here, so its image work does not compete with
//             the client's on a small machine.
// The pictures are the camera-like JPEG files of DIR, reused under numbered names (hard links).

#include "../common/BenchClient.h"
#include "../common/BenchStandIn.h"
#include "data/api/ApiClient.h"
#include "data/projects/ProjectRepository.h"
#include "services/uploads/DbController.h"
#include "services/uploads/GalleryUploadService.h"
#include "support/ServiceProcess.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>


#include <algorithm>
#include <cstdio>
#include <numeric>

using namespace pivra;
using namespace std::chrono_literals;

using Quiet = bench::QuietNotifier;
using Tokens = bench::FixedTokens;
using bench::cpuSeconds;
using bench::createGallery;
using bench::print;

namespace {

// Runs the task in a real event loop (a test helper's polling would add its own sleeps to every
// turn of the loop and distort the figures).
bool runTask(QCoro::Task<bool> task)
{
    // The results and the loop are locals that the continuations capture by reference, so this
    // function must not return before one of them has run. The loop below holds it here until
    // then.
    QEventLoop loop;
    std::optional<bool> result;
    // Both outcomes end the wait: a value is passed on as it is, and an exception is printed and
    // turned into false, so the caller sees a failed run and not a thrown error.
    auto done = task.then(
        [&](bool value) {
            result = value;
            loop.quit();
        },
        [&](const std::exception &e) {
            print(QStringLiteral("failed: ") + QString::fromLocal8Bit(e.what()));
            result = false;
            loop.quit();
        });
    // A task that finishes without suspending has already set the result, and its quit() came
    // before the loop was running and had no effect. Entering exec() then would wait forever, so
    // the loop is only entered while there is no result.
    if (!result)
        loop.exec();
    return *result;
}

// CPU time of this process (all threads), in seconds.
double median(std::vector<double> values)
{
    // The values must not be empty, since the index below would be out of range; main asks for at
    // least one round for this reason. The argument is a copy, so sorting leaves the caller's
    // order alone. With an even count the upper of the two middle values is taken: 4 values give
    // index 2, the third smallest.
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The machine's load over the last minute (the benchmark shares its cores).
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    // Systems without /proc get a question mark in the figures instead of an error.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    // The first of the space-separated fields is the one-minute average. It is kept as text
    // because it is only printed.
    return QString::fromLatin1(file.readAll().split(' ').value(0));
}

// A new digital gallery of the demo project; empty text on failure.
// `files` numbered names in `dir` for the pictures of `pictures`, taken in turn (hard links, or
// copies where links cannot be made). Empty on failure.
QStringList numberedPictures(const QString &pictures, const QTemporaryDir &dir, int files,
                             qint64 *bytes)
{
    // Sorted by name, so the same folder gives the same sequence of pictures in each run and the
    // figures of two runs can be compared.
    QStringList sources;
    for (const QFileInfo &info :
         QDir(pictures).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        sources << info.absoluteFilePath();
    if (sources.isEmpty()) {
        print(QStringLiteral("no pictures in ") + pictures);
        return {};
    }
    QStringList paths;
    *bytes = 0;
    // The sources are reused in turn: with 3 pictures and 7 files the indexes are 0, 1, 2, 0, 1,
    // 2, 0. The names count from 1, so the first is IMG_0001.jpg; beyond 9999 the number simply
    // gets longer and stays unique.
    for (int i = 0; i < files; ++i) {
        const QString source = sources.at(i % sources.size());
        const QString path =
            dir.filePath(QStringLiteral("IMG_%1.jpg").arg(i + 1, 4, 10, QLatin1Char('0')));
        // One name that can be neither linked nor copied gives up the whole list, because the
        // callers divide by the number of files they asked for. A request for 0 files also ends in
        // an empty list, which the callers treat as failure.
        if (!QFile::link(source, path) && !QFile::copy(source, path))
            return {};
        paths << path;
        *bytes += QFileInfo(source).size();
    }
    return paths;
}

// Builds the upload service on top of the given client, queue database and notifier. These three
// are passed as plain pointers and stay owned by the caller, so they have to outlive the service;
// the callers declare them before it, which destroys the service first.
std::unique_ptr<GalleryUploadService> makeService(ApiClient *client, DbController *db,
                                                  UserNotifier *notifier)
{
    auto service = std::make_unique<GalleryUploadService>(
        std::make_unique<ProjectRepository>(std::make_unique<ApiProjectProvider>(client)), db,
        notifier);
    // A pause at the end of a run would be counted in the wall time without being work, so it is
    // set to zero.
    service->setFinishPause(0ms);
    return service;
}

// 1. Recording.
void benchRecording(int records, int rounds)
{
    std::vector<double> writes, drops, preparation;
    // Makes the same list afresh for each case, so that no case starts with records another one
    // has already passed to the database. The paths are made up and no files are created for them.
    // Number 42 gives IMG_00042.jpg.
    const auto recordsOfADrop = [records] {
        QList<DbPendingUploads> drop;
        for (int i = 0; i < records; ++i) {
            DbPendingUploads r;
            r.fileName = QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
            r.filePath = QStringLiteral("/photos/wedding/") + *r.fileName;
            r.galleryId = QStringLiteral("c5a8e2b0-1f7d-4c59-9d1e-3a4b5c6d7e8f");
            drop << r;
        }
        return drop;
    };
    // Each round has its own temporary folder, and each of its three cases its own database in
    // there, so no case writes into a queue that already has rows.
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir dir;
        {
            DbController db(dir.filePath(QStringLiteral("bare")));
            db.initDatabase();
            // The database is opened and the list built before the clock starts, so only the
            // inserts are timed. This is the slow way for comparison: one call for each record.
            QList<DbPendingUploads> drop = recordsOfADrop();
            QElapsedTimer clock;
            clock.start();
            for (DbPendingUploads &r : drop)
                db.insertPendingUpload(r);
            writes.push_back(clock.nsecsElapsed() / 1e9);
        }
        {
            DbController db(dir.filePath(QStringLiteral("drop")));
            db.initDatabase();
            QList<DbPendingUploads> drop = recordsOfADrop();
            QElapsedTimer clock;
            clock.start();
            // The same records as above, handed over in a single call; the difference between the
            // two figures is what grouping the writes gains.
            db.insertPendingUploads(drop);
            drops.push_back(clock.nsecsElapsed() / 1e9);
        }
        {
            // The preparation phase of a real run, up to the first upload (which then fails
            // against a port where nothing listens).
            QDir(dir.path()).mkpath(QStringLiteral("files"));
            QStringList paths;
            for (int i = 0; i < records; ++i) {
                paths << dir.filePath(
                    QStringLiteral("files/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
                // The run checks that its files exist, so they have to be there, but empty ones
                // will do: the run is cancelled at its first upload. They are created before the
                // clock starts.
                QFile(paths.last()).open(QIODevice::WriteOnly);
            }
            DbController db(dir.filePath(QStringLiteral("run")));
            db.initDatabase();
            Quiet quiet;
            ApiClient nowhere(QUrl(QStringLiteral("http://127.0.0.1:9/api/v5/")));
            auto service = makeService(&nowhere, &db, &quiet);
            QElapsedTimer clock;
            double prepared = 0;
            // The end of the preparation phase is read from the service's own progress: the first
            // report with the status "Uploading" stops the measurement. Testing for 0 keeps later
            // reports from overwriting that time. The lambda refers to locals, which is fine
            // because runTask returns only after the run has ended.
            QObject::connect(service.get(), &GalleryUploadService::uploadProgressChanged,
                             service.get(), [&](const UploadProgress &p) {
                                 if (p.status() == u"Uploading" && prepared == 0) {
                                     prepared = clock.nsecsElapsed() / 1e9;
                                     // Nothing listens there: the run would wait for it.
                                     service->cancelUpload();
                                 }
                             });
            clock.start();
            // The result is ignored on purpose, since the run is cancelled from the handler above
            // and is not expected to succeed. The last argument turns down-scaling off, so no
            // picture has to be decoded.
            runTask(service->uploadFiles(paths, QStringLiteral("g"), false));
            preparation.push_back(prepared);
            // Every file should be in the queue before the first upload begins, and a cancelled
            // run should leave them there. A different count means that the time above does not
            // cover the whole preparation.
            if (db.getAllPendingUploads(QStringLiteral("g")).size() != records)
                print(QStringLiteral("warning: not every file was recorded"));
        }
    }
    print(QStringLiteral("Recording %1 pending files (median of %2 rounds)")
              .arg(records)
              .arg(rounds));
    // Seconds for the whole list become microseconds for one record: 0.05 s for 10,000 records is
    // 0.05 x 1e6 / 10,000 = 5 us.
    print(QStringLiteral("  one transaction each      %1 s   (%2 us a record)")
              .arg(median(writes), 0, 'f', 3)
              .arg(median(writes) * 1e6 / records, 0, 'f', 1));
    print(QStringLiteral("  one transaction a drop    %1 s   (%2 us a record)")
              .arg(median(drops), 0, 'f', 3)
              .arg(median(drops) * 1e6 / records, 0, 'f', 1));
    print(QStringLiteral("  preparation phase of run  %1 s   (check, filter, record)")
              .arg(median(preparation), 0, 'f', 3));
    // Both limits have to hold, and the record-by-record figure does not count. The limits are
    // fixed times and do not scale with the number of records, so the verdict only compares
    // between runs with the same --records.
    print(QStringLiteral("  target                    a drop < 0.1 s, the phase < 0.5 s: %1")
              .arg(median(preparation) < 0.5 && median(drops) < 0.1 ? QStringLiteral("met")
                                                                    : QStringLiteral("NOT met")));
}

// A stand-in service started with `arguments`, the demo user signed in, and a client for it.
struct SignedInService
{
    // Only hands the arguments to the service; nothing runs until start() is called, and the
    // client is null before that.
    explicit SignedInService(QStringList arguments = {})
        : service(std::move(arguments))
    {}

    bool start()
    {
        if (!service.start()) {
            print(QStringLiteral("the stand-in service did not start: ") + service.errorText());
            return false;
        }
        // The order matters: the access token comes from the running service, and so does the base
        // address the client is built with. The client is given the address of a member, so this
        // object must stay where it is while the client is in use.
        tokens.access = service.signIn().first;
        client = std::make_unique<ApiClient>(service.baseUrl());
        client->setTokenSource(&tokens);
        return true;
    }

    // Members are destroyed in reverse order, so the client goes before the tokens it points to,
    // and both go before the service. Keep this order.
    test::ServiceProcess service;
    Tokens tokens;
    std::unique_ptr<ApiClient> client;
};

// 2. Upload runs on loopback.
bool benchUploads(const QString &pictures, int files)
{
    // Declared first, so that the folder with the pictures, databases and copies is removed only
    // after everything that uses it is gone.
    QTemporaryDir dir;
    qint64 bytes = 0;
    const QStringList paths = numberedPictures(pictures, dir, files, &bytes);
    if (paths.isEmpty())
        return false;
    SignedInService stand;
    if (!stand.start())
        return false;
    const test::ServiceProcess &service = stand.service;
    const QString &access = stand.tokens.access;
    print(QStringLiteral(
              "Upload runs of %1 camera-like 24 MP files (%2 MB) against the stand-in service")
              .arg(files)
              .arg(bytes / 1e6, 0, 'f', 0));

    for (const bool downscale : {true, false}) {
        const QString gallery = createGallery(service, access, QStringLiteral("bench"));
        DbController db(
            dir.filePath(downscale ? QStringLiteral("queue-a") : QStringLiteral("queue-b")));
        db.initDatabase();
        Quiet quiet;
        auto upload = makeService(stand.client.get(), &db, &quiet);
        upload->setWorkingFolder(dir.filePath(QStringLiteral("copies")));
        QElapsedTimer clock;
        clock.start();
        // The CPU time is taken as a difference around the run, which leaves out what the setup
        // and the earlier pass used.
        const double cpuBefore = cpuSeconds();
        const bool ok = runTask(upload->uploadFiles(paths, gallery, downscale));
        const double seconds = clock.nsecsElapsed() / 1e9;
        const double clientCpu = cpuSeconds() - cpuBefore;
        qint64 stored = 0;
        {
            // The number of stored files is asked from the service and not taken from the client,
            // so the line shows what arrived, whatever the client reports.
            const auto log =
                service.dev("GET", QStringLiteral("uploads?gallery_id=") + gallery).json.object();
            stored = log.value(QStringLiteral("verified")).toArray().size();
        }
        // For example, 200 files in 40 s with 8 s of CPU time print 5.00 files/s and 40 ms a file.
        // When the run reports failure, the line is still printed and ends with the notifier's
        // last message in brackets.
        print(QStringLiteral(
                  "  %1  %2 s   %3 files/s   client CPU %4 ms a file   %5 of %6 confirmed%7")
                  .arg(downscale ? QStringLiteral("down-scaled to 2600 px")
                                 : QStringLiteral("original files       "))
                  .arg(seconds, 6, 'f', 1)
                  .arg(files / seconds, 5, 'f', 2)
                  .arg(clientCpu * 1000 / std::max(1, files), 4, 'f', 0)
                  .arg(stored)
                  .arg(files)
                  .arg(ok ? QString() : QStringLiteral("   (") + quiet.last + QStringLiteral(")")));
    }
    return true;
}

// 3. Down-scaled runs over a throttled link, with and without the next copy made ahead.
bool benchThrottled(const QString &pictures, int files, const QList<int> &rates)
{
    QTemporaryDir dir;
    qint64 bytes = 0;
    const QStringList paths = numberedPictures(pictures, dir, files, &bytes);
    if (paths.isEmpty())
        return false;
    print(QStringLiteral("Down-scaled runs of %1 camera-like 24 MP files over a throttled link "
                         "(bound = files x max(preparation, transfer), per-file means of the run)")
              .arg(files));
    print(QStringLiteral("  link        copy ahead   wall s   prep ms  transfer ms  copy KB"
                         "   bound s   bound/wall   load"));
    for (const int kbps : rates) {
        SignedInService stand({QStringLiteral("--upload-kbps"), QString::number(kbps),
                               QStringLiteral("--thumbnails"), QStringLiteral("lazy")});
        if (!stand.start())
            return false;

        double wallWithout = 0, prepWithout = 0;
        // The run without copying ahead has to come first: its wall and preparation times are kept
        // for the comparison printed after the second run.
        for (const bool ahead : {false, true}) {
            const QString gallery =
                createGallery(stand.service, stand.tokens.access, QStringLiteral("throttled"));
            // The rate and the flag are both part of the name, as in queue-20000-0 and
            // queue-20000-1, because all runs share one temporary folder and each needs an empty
            // queue.
            DbController db(dir.filePath(QStringLiteral("queue-%1-%2").arg(kbps).arg(ahead)));
            db.initDatabase();
            Quiet quiet;
            auto upload = makeService(stand.client.get(), &db, &quiet);
            upload->setWorkingFolder(dir.filePath(QStringLiteral("copies")));
            upload->setPrepareAhead(ahead);
            // Collects one entry for each uploaded file. The count serves as a check on the run
            // and the entries are the source of the means below.
            std::vector<UploadFileTimings> timings;
            QObject::connect(upload.get(), &GalleryUploadService::fileUploaded, upload.get(),
                             [&](const UploadFileTimings &t) { timings.push_back(t); });
            // Read before the clock starts; the second reading is taken when the line is printed.
            // Together they show whether other work on the machine may have disturbed the run.
            const QString loadBefore = loadAverage();
            QElapsedTimer clock;
            clock.start();
            const bool ok = runTask(upload->uploadFiles(paths, gallery, true));
            const double wall = clock.nsecsElapsed() / 1e9;
            // The means and the bound are only meaningful when each file has its timings, so a
            // failed or incomplete run ends the whole case instead of printing a misleading line.
            if (!ok || int(timings.size()) != files) {
                print(QStringLiteral("  run failed: %1 of %2 files uploaded (%3)")
                          .arg(timings.size())
                          .arg(files)
                          .arg(quiet.last));
                return false;
            }
            // Averages one figure over the files, with the figure picked by the function passed
            // in. The check above ensures there is at least one entry to divide by, as an empty
            // list of pictures was turned away earlier.
            auto mean = [&](auto field) {
                return std::accumulate(
                           timings.begin(), timings.end(), 0.0,
                           [&](double sum, const UploadFileTimings &t) { return sum + field(t); }) /
                       double(timings.size());
            };
            const double prep = mean([](const UploadFileTimings &t) {
                return std::chrono::duration<double>(t.preparation).count();
            });
            const double transfer = mean([](const UploadFileTimings &t) {
                return std::chrono::duration<double>(t.transfer).count();
            });
            const double copyBytes =
                mean([](const UploadFileTimings &t) { return double(t.bytesSent); });
            // With perfect overlap, the slower of the two steps sets the pace. If preparation
            // takes 0.3 s and transfer 0.5 s, 200 files are bound by 200 x 0.5 = 100 s. Doing the
            // steps one after the other takes about 160 s, a bound/wall of 0.625; copying ahead
            // should bring that ratio close to 1.
            const double bound = files * std::max(prep, transfer);
            print(QStringLiteral("  %1 Mbit/s  %2   %3   %4   %5   %6   %7   %8   %9-%10")
                      .arg(kbps / 1000.0, 5, 'f', 0)
                      .arg(ahead ? QStringLiteral("yes") : QStringLiteral("no "), 10)
                      .arg(wall, 6, 'f', 1)
                      .arg(prep * 1000, 7, 'f', 0)
                      .arg(transfer * 1000, 11, 'f', 0)
                      .arg(copyBytes / 1000, 7, 'f', 0)
                      .arg(bound, 8, 'f', 1)
                      .arg(bound / wall, 10, 'f', 3)
                      .arg(loadBefore)
                      .arg(loadAverage()));
            if (!ahead) {
                wallWithout = wall;
                prepWithout = prep;
            } else {
                // The gain is spread over the files: 160 s without and 102 s with copying ahead is
                // 58 s, or 290 ms a file for 200 files. It can be compared with the preparation
                // time beside it, which is about the most that overlapping can save while transfer
                // is the slower step.
                print(QStringLiteral("  %1 Mbit/s  copy ahead saves %2 ms a file; preparation "
                                     "without it: %3 ms a file")
                          .arg(kbps / 1000.0, 5, 'f', 0)
                          .arg((wallWithout - wall) * 1000 / files, 0, 'f', 0)
                          .arg(prepWithout * 1000, 0, 'f', 0));
            }
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption serviceOption(QStringLiteral("service"),
                                           QStringLiteral("pivra-service"), QStringLiteral("BIN"));
    const QCommandLineOption picturesOption(
        QStringLiteral("pictures"), QStringLiteral("folder of JPEG files"), QStringLiteral("DIR"));
    const QCommandLineOption casesOption(
        QStringLiteral("cases"), QStringLiteral("recording, local, throttled (comma-separated)"),
        QStringLiteral("LIST"), QStringLiteral("recording,local,throttled"));
    const QCommandLineOption filesOption(QStringLiteral("files"),
                                         QStringLiteral("files per upload run"),
                                         QStringLiteral("N"), QStringLiteral("200"));
    const QCommandLineOption recordsOption(QStringLiteral("records"),
                                           QStringLiteral("records to write"), QStringLiteral("N"),
                                           QStringLiteral("10000"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"),
                                          QStringLiteral("rounds of the recording figure"),
                                          QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption kbpsOption(
        QStringLiteral("kbps"),
        QStringLiteral("link rates of the throttled case, kilobits a second"),
        QStringLiteral("LIST"), QStringLiteral("20000,100000"));
    parser.addOptions({serviceOption, picturesOption, casesOption, filesOption, recordsOption,
                       roundsOption, kbpsOption});
    parser.addHelpOption();
    parser.process(app);
    // Empty parts are dropped, so a stray comma does no harm, but spaces are not trimmed:
    // "recording, local" yields " local", which is refused as unknown below.
    const QStringList cases = parser.value(casesOption).split(u',', Qt::SkipEmptyParts);
    QList<int> rates;
    for (const QString &rate : parser.value(kbpsOption).split(u',', Qt::SkipEmptyParts))
        rates << rate.toInt();
    // A misspelt case is refused here; otherwise it would match none of the tests further down and
    // be skipped silently.
    const bool known = std::all_of(cases.begin(), cases.end(), [](const QString &c) {
        return c == u"recording" || c == u"local" || c == u"throttled";
    });
    // toInt() gives 0 for text that is not a number, so looking for 0 catches both a rate of zero
    // and a mistyped one. The service and the pictures are required even when only the recording
    // case is chosen.
    if (!parser.isSet(serviceOption) || !parser.isSet(picturesOption) || !known ||
        rates.contains(0)) {
        print(QStringLiteral("usage: pivra-bench-uploads --service BIN --pictures DIR [--cases "
                             "recording,local,throttled] [--files N] [--records N] [--rounds N] "
                             "[--kbps 20000,100000]"));
        return 2;
    }
    qputenv("PIVRA_SERVICE_BIN",
            QFileInfo(parser.value(serviceOption)).absoluteFilePath().toLocal8Bit());
    const int files = parser.value(filesOption).toInt();

    bool ok = true;
    if (cases.contains(QStringLiteral("recording"))) {
        // At least one round, because the median needs a value.
        benchRecording(parser.value(recordsOption).toInt(),
                       std::max(1, parser.value(roundsOption).toInt()));
        print(QString());
    }
    // A failed case stops the ones after it and makes the exit code 1; wrong arguments have
    // already returned 2.
    if (ok && cases.contains(QStringLiteral("local"))) {
        ok = benchUploads(parser.value(picturesOption), files);
        print(QString());
    }
    if (ok && cases.contains(QStringLiteral("throttled")))
        ok = benchThrottled(parser.value(picturesOption), files, rates);
    return ok ? 0 : 1;
}
