// pivra-upload --gallery ID [--api-base-url URL] [--original] [--resume] [FILES...]
//
// Sends JPEG files into a gallery through the same upload queue as the application: every file
// is recorded in the queue database (<documents>/PivraStudio) before anything is sent, then the
// files go one at a time. An interrupted run (closed terminal, crash, kill) loses nothing:
// running the same command again with --resume first sends what the earlier run left pending,
// then queues only the given files that were never recorded for this gallery.
//
// The sign-in tokens come from PIVRA_ACCESS_TOKEN and PIVRA_REFRESH_TOKEN (preferred: they do
// not show in the process list) or from --access-token / --refresh-token. The service address
// comes from --api-base-url or PIVRA_API_BASE_URL (https, or http on this machine only).
//
// Ctrl+C once pauses after the file in hand (what is left stays pending); twice stops at once.
// Exit status: 0 when every file was uploaded or already in the gallery, 1 otherwise, 2 for
// wrong arguments.

#include "ConsoleFrontEnd.h"

#include "core/AppSettings.h"
#include "core/Async.h"
#include "core/Registry.h"
#include "data/api/ApiClient.h"
#include "services/uploads/DbController.h"
#include "services/uploads/GalleryUploadService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <QSocketNotifier>

#include <csignal>
#include <unistd.h>

using namespace pivra;
using namespace pivra::cli;

namespace {

int interruptPipe[2] = {-1, -1};

void onInterrupt(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(interruptPipe[1], &byte, 1);
}

// First Ctrl+C: pause after the current file. Second: leave at once (the queue is safe).
void installInterruptHandling(GalleryUploadService *service)
{
    if (::pipe(interruptPipe) != 0)
        return;
    auto *notifier =
        new QSocketNotifier(interruptPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, service, [service] {
        char byte = 0;
        [[maybe_unused]] const auto read = ::read(interruptPipe[0], &byte, 1);
        static int count = 0;
        if (++count == 1 && service->isRunActive()) {
            printLine(
                QStringLiteral("Pausing after the current file (Ctrl+C again to stop now)..."),
                stderr);
            service->cancelUpload();
        } else {
            printLine(
                QStringLiteral("Stopped. Pending files stay queued; run again with --resume."),
                stderr);
            std::_Exit(1);
        }
    });
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

struct Options
{
    QUrl apiBaseUrl;
    QString access;
    QString refresh;
    QString gallery;
    bool original = false;
    bool resume = false;
    QStringList files;
};

void reportProgress(const UploadProgress &p)
{
    if (p.status() == u"Uploading")
        printLine(QStringLiteral("[%1/%2] uploading %3")
                      .arg(p.current() + 1)
                      .arg(p.total())
                      .arg(p.fileName()));
    else if (p.status() == u"Finished")
        printLine(
            QStringLiteral("Finished: %1 of %2 files uploaded").arg(p.current()).arg(p.total()));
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
        const bool uploaded = co_await service->uploadFiles(files, options.gallery, !options.original);
        ok = uploaded && ok;
        didSomething = true;
    }
    if (!didSomething && !options.resume) {
        printLine(QStringLiteral("Nothing to upload."), stderr);
        ok = false;
    }
    co_return ok ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("PivraStudio"));
    QCoreApplication::setOrganizationName(QStringLiteral("Pivra"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Uploads JPEG files into a gallery of Pivra Studio through the resumable upload queue.\n"
        "Tokens: PIVRA_ACCESS_TOKEN and PIVRA_REFRESH_TOKEN (preferred) or the options below."));
    parser.addHelpOption();
    const QCommandLineOption baseOption(QStringLiteral("api-base-url"),
                                        QStringLiteral("The service's API address."),
                                        QStringLiteral("URL"));
    const QCommandLineOption accessOption(
        QStringLiteral("access-token"),
        QStringLiteral("Access token (visible to other users; prefer the environment)."),
        QStringLiteral("TOKEN"));
    const QCommandLineOption refreshOption(
        QStringLiteral("refresh-token"),
        QStringLiteral("Refresh token (visible to other users; prefer the environment)."),
        QStringLiteral("TOKEN"));
    const QCommandLineOption galleryOption(QStringLiteral("gallery"),
                                           QStringLiteral("Id of the target gallery."),
                                           QStringLiteral("ID"));
    const QCommandLineOption originalOption(
        QStringLiteral("original"),
        QStringLiteral("Send the files at full size (no down-scaled copy)."));
    const QCommandLineOption resumeOption(
        QStringLiteral("resume"), QStringLiteral("First send what an interrupted earlier run left "
                                                 "pending; queue only files never recorded."));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"),
                                           QStringLiteral("Also print the diagnostic log."));
    parser.addOptions({baseOption, accessOption, refreshOption, galleryOption, originalOption,
                       resumeOption, verboseOption});
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("JPEG files to upload."),
                                 QStringLiteral("[FILES...]"));
    parser.process(app);

    // The notices and progress lines say it all; the diagnostic log only on request.
    if (!parser.isSet(verboseOption))
        QLoggingCategory::setFilterRules(QStringLiteral("pivra.*.debug=false\npivra.*.info=false"));

    auto usage = [](const QString &why) {
        printLine(QStringLiteral("pivra-upload: ") + why + QStringLiteral(" (see --help)"), stderr);
        return 2;
    };

    Options options;
    const QString base = parser.isSet(baseOption) ? parser.value(baseOption)
                                                  : qEnvironmentVariable("PIVRA_API_BASE_URL");
    options.apiBaseUrl = withTrailingSlash(QUrl(base, QUrl::StrictMode));
    if (base.isEmpty())
        return usage(
            QStringLiteral("give the service address with --api-base-url or PIVRA_API_BASE_URL"));
    if (!options.apiBaseUrl.isValid() || !isAllowedServiceUrl(options.apiBaseUrl))
        return usage(
            QStringLiteral("the service address must be https (plain http only on this machine)"));
    options.access = qEnvironmentVariable("PIVRA_ACCESS_TOKEN");
    options.refresh = qEnvironmentVariable("PIVRA_REFRESH_TOKEN");
    if (parser.isSet(accessOption))
        options.access = parser.value(accessOption);
    if (parser.isSet(refreshOption))
        options.refresh = parser.value(refreshOption);
    if (options.access.isEmpty())
        return usage(
            QStringLiteral("give the access token in PIVRA_ACCESS_TOKEN (or --access-token)"));
    options.gallery = parser.value(galleryOption);
    if (options.gallery.isEmpty())
        return usage(QStringLiteral("give the gallery with --gallery"));
    options.original = parser.isSet(originalOption);
    options.resume = parser.isSet(resumeOption);
    for (const QString &file : parser.positionalArguments())
        options.files << QFileInfo(file).absoluteFilePath();
    if (options.files.isEmpty() && !options.resume)
        return usage(QStringLiteral("give the files to upload, or --resume"));

    auto &registry = ServiceRegistry::instance();
    MemoryTokenSource tokens(options.apiBaseUrl, options.access, options.refresh);
    registry.put<UserNotifier>(std::make_unique<ConsoleNotifier>(), {}, true);
    auto *client = registry.put(std::make_unique<ApiClient>(options.apiBaseUrl), {}, true);
    client->setTokenSource(&tokens);
    auto *db = registry.put(std::make_unique<DbController>(), {}, true);
    if (!db->isOpen()) {
        printLine(QStringLiteral("pivra-upload: the upload queue cannot be used: ") +
                      db->openError(),
                  stderr);
        registry.clear();
        return 1;
    }
    printLine(QStringLiteral("Upload queue: ") + db->databasePath());

    GalleryUploadService *service = GalleryUploadService::to();
    service->setFinishPause(std::chrono::milliseconds(0));
    QObject::connect(service, &GalleryUploadService::uploadProgressChanged, service,
                     &reportProgress);
    installInterruptHandling(service);

    int exitCode = 1;
    // Queued: the run may end before the event loop has started.
    auto finish = [&exitCode](int code) {
        exitCode = code;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [code] { QCoreApplication::exit(code); },
            Qt::QueuedConnection);
    };
    auto task = run(service, db, options);
    task.then([&finish](int code) { finish(code); },
              [&finish](const std::exception &e) {
                  printLine(QStringLiteral("pivra-upload: ") + QString::fromLocal8Bit(e.what()),
                            stderr);
                  finish(1);
              });
    const int code = QCoreApplication::exec();
    registry.clear();
    return code == 0 ? exitCode : code;
}
