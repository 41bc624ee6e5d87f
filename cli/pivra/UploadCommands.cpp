// pivra upload GALLERY FILES..., pivra resume GALLERY and pivra watch GALLERY DIR: JPEG files
// into a gallery through the same upload queue as the app. Every file is recorded in the queue
// database (<documents>/PivraStudio) before anything is sent, then the files go one at a time. An
// interrupted run (closed terminal, crash, kill) loses nothing: "pivra resume" (or "pivra upload
// --resume" with the same files) sends what it left pending, and the app's gallery screen offers
// the same records.
//
// Ctrl+C once pauses after the file in hand (what is left stays pending); twice stops at once.
// The older form "pivra-upload --gallery ID FILES..." is the same command.

#include "Commands.h"
#include "Console.h"
#include "Session.h"

#include "core/Registry.h"
#include "data/projects/ProjectRepository.h"
#include "services/uploads/DbController.h"
#include "services/uploads/FolderWatchService.h"
#include "services/uploads/GalleryUploadService.h"
#include "services/uploads/UploadSpeedLimit.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QFileInfo>
#include <QPromise>
#include <QSet>
#include <QSocketNotifier>

#include <csignal>
#include <unistd.h>

namespace pivra::cli {
namespace {

int interruptPipe[2] = {-1, -1};

void onInterrupt(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(interruptPipe[1], &byte, 1);
}

// Ctrl+C and SIGTERM, delivered through the event loop: the notifier fires once per signal
// (the handler itself only writes a byte). Null when the pipe cannot be made.
QSocketNotifier *interrupts()
{
    static QSocketNotifier *notifier = []() -> QSocketNotifier * {
        if (::pipe(interruptPipe) != 0)
            return nullptr;
        auto *created = new QSocketNotifier(interruptPipe[0], QSocketNotifier::Read,
                                            QCoreApplication::instance());
        QObject::connect(created, &QSocketNotifier::activated, created, [] {
            char byte = 0;
            [[maybe_unused]] const auto read = ::read(interruptPipe[0], &byte, 1);
        });
        struct sigaction action = {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
        return created;
    }();
    return notifier;
}

// Resumes at the next Ctrl+C or SIGTERM. The notifier's signal is not awaited directly: its
// private-signal tag would reach the coroutine's signal awaiter as a reference to null.
QCoro::Task<> nextInterrupt(QSocketNotifier *notifier)
{
    auto interrupted = std::make_shared<QPromise<void>>();
    interrupted->start();
    const QMetaObject::Connection connection = QObject::connect(
        notifier, &QSocketNotifier::activated, notifier, [interrupted] { interrupted->finish(); });
    co_await qCoro(interrupted->future()).waitForFinished();
    QObject::disconnect(connection);
}

// First Ctrl+C: pause after the current file. Second: leave at once (the queue is safe).
void installInterruptHandling(GalleryUploadService *service)
{
    QSocketNotifier *notifier = interrupts();
    if (!notifier)
        return;
    QObject::connect(notifier, &QSocketNotifier::activated, service, [service] {
        static int count = 0;
        if (++count == 1 && service->isRunActive()) {
            printLine(
                QStringLiteral("Pausing after the current file (Ctrl+C again to stop now)..."),
                stderr);
            service->cancelUpload();
        } else {
            printLine(QStringLiteral("Stopped. Pending files stay queued; \"pivra resume\" sends "
                                     "them."),
                      stderr);
            std::_Exit(Interrupted);
        }
    });
}

const QCommandLineOption galleryOption(QStringLiteral("gallery"),
                                       QStringLiteral("The gallery's id (instead of the first "
                                                      "argument)."),
                                       QStringLiteral("ID"));
const QCommandLineOption
    originalOption(QStringLiteral("original"),
                   QStringLiteral("Send the files at full size, whatever the gallery's setting."));
const QCommandLineOption
    downscaleOption(QStringLiteral("downscale"),
                    QStringLiteral("Send down-scaled copies, whatever the gallery's setting."));
const QCommandLineOption resumeOption(QStringLiteral("resume"),
                                      QStringLiteral("First send what an interrupted earlier run "
                                                     "left pending; queue only files never "
                                                     "recorded."));
const QCommandLineOption limitOption(
    QStringLiteral("limit-mbps"),
    QStringLiteral("Keep all uploads under N Mbit/s (0: no limit; default: the app's \"Limit "
                   "upload speed\")."),
    QStringLiteral("N"));

// Applies --limit-mbps, or the stored setting; a usage error's exit code for a wrong value.
std::optional<int> applySpeedLimit(const QCommandLineParser *parser, const QString &command)
{
    if (!parser->isSet(limitOption)) {
        UploadSpeedLimit::apply(UploadSpeedLimit::stored());
        return std::nullopt;
    }
    bool number = false;
    const double mbps = parser->value(limitOption).toDouble(&number);
    if (!number || mbps < 0 || mbps > 100000)
        return usageError(command, QStringLiteral("--limit-mbps takes a number of Mbit/s"));
    UploadSpeedLimit::apply(mbps);
    return std::nullopt;
}

struct Options
{
    QString gallery;
    bool downscale = true;
    bool resume = false;
    QStringList files;
};

// Whether new files go as down-scaled copies: as --original or --downscale say, else as the
// gallery's own "Upload Original Images" says, like the app. Nothing (with the exit code in
// `code`) when the gallery cannot be read.
QCoro::Task<std::optional<bool>> downscaleChoice(const QCommandLineParser *parser,
                                                 QString galleryId, int *code)
{
    if (parser->isSet(originalOption))
        co_return false;
    if (parser->isSet(downscaleOption))
        co_return true;
    const QString what = QStringLiteral("reading the gallery's settings");
    ApiResponse<Gallery> gallery;
    try {
        gallery = co_await ProjectRepository::to()->provider()->getGallery(galleryId);
    } catch (const std::exception &e) {
        *code = reportServiceFailure(what, e);
        co_return std::nullopt;
    }
    if (!gallery.success || !gallery.data) {
        *code = reportServiceFailure(what, gallery);
        co_return std::nullopt;
    }
    const bool downscale = !gallery.data->uploadOriginal.value_or(false);
    printLine(downscale ? QStringLiteral("Sending down-scaled copies, as the gallery is set to.")
                        : QStringLiteral("Sending the original files, as the gallery is set to."));
    co_return downscale;
}

// --original and --downscale together: a usage error's exit code, else nothing.
std::optional<int> conflictingSizeOptions(const QCommandLineParser *parser, const QString &command)
{
    if (parser->isSet(originalOption) && parser->isSet(downscaleOption))
        return usageError(command, QStringLiteral("give --original or --downscale, not both"));
    return std::nullopt;
}

ProgressLine *progressLine = nullptr;

void reportProgress(const UploadProgress &p)
{
    if (p.status() == u"Waiting") {
        // A countdown: every ten seconds is enough for a log.
        const int seconds = GalleryUploadService::to()->retryInSeconds();
        if (seconds % 10 == 0 || seconds <= 3)
            progressLine->show(p.current(), p.total(), p.fileName(), p.fileName());
    } else if (p.status() == u"Uploading") {
        const QString pace = GalleryUploadService::to()->paceLine();
        progressLine->show(p.current(), p.total(), p.fileName(),
                           QStringLiteral("[%1/%2] uploading %3%4")
                               .arg(p.current() + 1)
                               .arg(p.total())
                               .arg(p.fileName(),
                                    pace.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(pace)));
    } else if (p.status() == u"Finished") {
        progressLine->show(p.current(), p.total(), p.fileName(), QString());
        progressLine->finish();
        printLine(
            QStringLiteral("Finished: %1 of %2 files uploaded").arg(p.current()).arg(p.total()));
    }
}

QCoro::Task<int> run(GalleryUploadService *service, DbController *db, Options options)
{
    bool ok = true;
    bool didSomething = false;
    QStringList files = options.files;

    if (options.resume) {
        const auto pending = db->getAllPendingUploads(options.gallery);
        if (pending.isEmpty()) {
            printLine(QStringLiteral("No pending uploads to resume for this gallery."));
        } else {
            printLine(QStringLiteral("Resuming %1 pending uploads.").arg(pending.size()));
            const bool resumed = co_await service->resumeUploads(options.gallery);
            ok = resumed && ok;
            didSomething = true;
        }
        // Files the queue already knows for this gallery (sent, or just resumed) are not queued
        // again.
        QSet<QString> known;
        for (const auto &record : db->getAllUploads(options.gallery))
            known.insert(record.filePathText());
        const qsizetype before = files.size();
        files.removeIf([&](const QString &path) { return known.contains(path); });
        if (files.size() != before)
            printLine(
                QStringLiteral(
                    "%1 of the given files were already queued for this gallery; not queued again.")
                    .arg(before - files.size()));
    } else if (const auto pending = db->getAllPendingUploads(options.gallery); !pending.isEmpty()) {
        printLine(
            QStringLiteral(
                "%1 earlier uploads to this gallery are still pending; add --resume to send them.")
                .arg(pending.size()));
    }

    if (!files.isEmpty()) {
        const bool uploaded =
            co_await service->uploadFiles(files, options.gallery, options.downscale);
        ok = uploaded && ok;
        didSomething = true;
    }
    if (!didSomething && !options.resume) {
        printLine(QStringLiteral("Nothing to upload."), stderr);
        ok = false;
    }
    if (service->isCancelled())
        co_return Interrupted;
    co_return ok ? Success : Failed;
}

// The app's upload queue database, registered for the services; null (with the reason printed)
// when it cannot be used.
DbController *openQueue()
{
    auto *db = ServiceRegistry::instance().put(std::make_unique<DbController>(), {}, true);
    if (!db->isOpen()) {
        printLine(QStringLiteral("pivra: the upload queue cannot be used: ") + db->openError(),
                  stderr);
        return nullptr;
    }
    printLine(QStringLiteral("Upload queue: ") + db->databasePath());
    return db;
}

// The shared work of "upload" and "resume".
QCoro::Task<int> upload(const QCommandLineParser *parser, Options options)
{
    const int signedIn = co_await Session::signIn(parser);
    if (signedIn != Success)
        co_return signedIn;
    DbController *db = openQueue();
    if (!db)
        co_return Failed;
    if (!options.files.isEmpty()) {
        int code = Success;
        const std::optional<bool> downscale = co_await downscaleChoice(parser, options.gallery, &code);
        if (!downscale)
            co_return code;
        options.downscale = *downscale;
    }

    GalleryUploadService *service = GalleryUploadService::to();
    service->setFinishPause(std::chrono::milliseconds(0));
    ProgressLine progress;
    progressLine = &progress;
    QObject::connect(service, &GalleryUploadService::uploadProgressChanged, service,
                     &reportProgress);
    installInterruptHandling(service);
    const int code = co_await run(service, db, options);
    progress.finish();
    progressLine = nullptr;
    co_return code;
}

void addUploadOptions(QCommandLineParser &parser)
{
    parser.addOptions({galleryOption, originalOption, downscaleOption, resumeOption, limitOption});
    parser.addPositionalArgument(QStringLiteral("GALLERY"), QStringLiteral("The gallery's id."));
    parser.addPositionalArgument(QStringLiteral("FILES"), QStringLiteral("JPEG files to upload."),
                                 QStringLiteral("FILES..."));
}

QCoro::Task<int> uploadFiles(const QCommandLineParser *parser)
{
    const QString command = QStringLiteral("upload");
    Options options;
    QStringList positional = parser->positionalArguments();
    if (parser->isSet(galleryOption))
        options.gallery = parser->value(galleryOption);
    else if (!positional.isEmpty())
        options.gallery = positional.takeFirst();
    if (options.gallery.isEmpty())
        co_return usageError(command, QStringLiteral("give the gallery"));
    if (const auto conflict = conflictingSizeOptions(parser, command))
        co_return *conflict;
    if (const auto wrong = applySpeedLimit(parser, command))
        co_return *wrong;
    options.resume = parser->isSet(resumeOption);
    for (const QString &file : std::as_const(positional))
        options.files << QFileInfo(file).absoluteFilePath();
    if (options.files.isEmpty() && !options.resume)
        co_return usageError(command, QStringLiteral("give the files to upload, or --resume"));
    const int code = co_await upload(parser, options);
    co_return code;
}

void addResumeOptions(QCommandLineParser &parser)
{
    parser.addOption(limitOption);
    parser.addPositionalArgument(QStringLiteral("GALLERY"), QStringLiteral("The gallery's id."));
}

QCoro::Task<int> resume(const QCommandLineParser *parser)
{
    const QStringList positional = parser->positionalArguments();
    if (positional.size() != 1)
        co_return usageError(QStringLiteral("resume"), QStringLiteral("give one gallery id"));
    if (const auto wrong = applySpeedLimit(parser, QStringLiteral("resume")))
        co_return *wrong;
    Options options;
    options.gallery = positional.first();
    options.resume = true;
    const int code = co_await upload(parser, options);
    co_return code;
}

const QCommandLineOption recursiveOption(QStringLiteral("recursive"),
                                         QStringLiteral("Also watch the folder's sub-folders."));

void addWatchOptions(QCommandLineParser &parser)
{
    parser.addOptions({recursiveOption, originalOption, downscaleOption, limitOption});
    parser.addPositionalArgument(QStringLiteral("GALLERY"), QStringLiteral("The gallery's id."));
    parser.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("The folder to watch."));
}

// Sends every JPEG that lands in the folder, once it is complete, until Ctrl+C. Ctrl+C ends the
// watch (it is forgotten) after the file in hand; a killed process leaves it remembered, and
// the next "pivra watch" or the app takes it up again with what arrived meanwhile.
QCoro::Task<int> watchFolder(const QCommandLineParser *parser)
{
    const QString command = QStringLiteral("watch");
    const QStringList positional = parser->positionalArguments();
    if (positional.size() != 2)
        co_return usageError(command, QStringLiteral("give the gallery and the folder"));
    const QString gallery = positional.at(0);
    const QString folder = QFileInfo(positional.at(1)).absoluteFilePath();
    if (const auto conflict = conflictingSizeOptions(parser, command))
        co_return *conflict;
    if (const auto wrong = applySpeedLimit(parser, command))
        co_return *wrong;
    const int signedIn = co_await Session::signIn(parser);
    if (signedIn != Success)
        co_return signedIn;
    if (!openQueue())
        co_return Failed;
    int code = Success;
    const std::optional<bool> downscale = co_await downscaleChoice(parser, gallery, &code);
    if (!downscale)
        co_return code;
    QSocketNotifier *stop = interrupts();
    if (!stop) {
        printLine(QStringLiteral("pivra watch: cannot listen for Ctrl+C"), stderr);
        co_return Failed;
    }

    GalleryUploadService *uploads = GalleryUploadService::to();
    uploads->setFinishPause(std::chrono::milliseconds(0));
    FolderWatchService *watches = FolderWatchService::to();
    const auto thisGallery = [gallery](const QString &id) {
        return id == gallery;
    };
    QObject::connect(watches, &FolderWatchService::fileSent, watches,
                     [thisGallery](const QString &id, const QString &name) {
                         if (thisGallery(id))
                             printLine(QStringLiteral("sent ") + name);
                     });
    QObject::connect(watches, &FolderWatchService::fileFailed, watches,
                     [thisGallery](const QString &id, const QString &name, const QString &reason) {
                         if (thisGallery(id))
                             printLine(QStringLiteral("not sent: %1: %2").arg(name, reason),
                                       stderr);
                     });
    QObject::connect(watches, &FolderWatchService::pausedChanged, watches,
                     [thisGallery](const QString &id, bool paused) {
                         if (thisGallery(id))
                             printLine(paused ? QStringLiteral("The folder is not there; waiting "
                                                               "for it to come back.")
                                              : QStringLiteral("The folder is back."));
                     });
    QString why;
    if (!watches->startWatching(gallery, folder, parser->isSet(recursiveOption), *downscale,
                                &why)) {
        printLine(QStringLiteral("pivra watch: ") + why, stderr);
        co_return Failed;
    }
    printLine(QStringLiteral("Watching %1 (Ctrl+C to stop).").arg(folder));

    co_await nextInterrupt(stop);
    watches->stopWatching(gallery);
    if (uploads->isRunActive()) {
        printLine(QStringLiteral("Stopping after the current file (Ctrl+C again to stop now)..."),
                  stderr);
        QObject::connect(stop, &QSocketNotifier::activated, stop, [] { std::_Exit(Interrupted); });
        uploads->cancelUpload();
        co_await qCoro(uploads, &GalleryUploadService::runFinished);
    }
    printLine(QStringLiteral("Stopped watching. Files not yet sent stay queued; \"pivra resume\" "
                             "sends them."));
    co_return Success;
}

} // namespace

Command watchCommand()
{
    return {QStringLiteral("watch"), QStringLiteral("GALLERY DIR"),
            QStringLiteral("Send every JPEG that lands in a folder, once complete, until Ctrl+C."),
            &addWatchOptions, &watchFolder};
}

Command uploadCommand()
{
    return {QStringLiteral("upload"), QStringLiteral("GALLERY FILES..."),
            QStringLiteral("Upload JPEG files into a gallery through the resumable queue."),
            &addUploadOptions, &uploadFiles};
}

Command resumeCommand()
{
    return {QStringLiteral("resume"), QStringLiteral("GALLERY"),
            QStringLiteral("Send what an interrupted upload (of this command or the app) left "
                           "pending."),
            &addResumeOptions, &resume};
}

} // namespace pivra::cli
