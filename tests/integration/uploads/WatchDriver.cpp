// watch-driver GALLERY DIR [--recursive] | watch-driver --resume
//
// A headless folder watch over the upload queue of <documents>/PivraStudio, for the tests that
// kill a watching process and start it again. The service address and token come from
// PIVRA_API_BASE_URL and PIVRA_ACCESS_TOKEN; PIVRA_WATCH_STABLE_MS and PIVRA_WATCH_RESCAN_MS
// shorten the watch's windows. Prints "queued NAME", "sent NAME", "failed NAME", "paused" and
// "resumed" lines as they happen; runs until it is killed.

#include "UploadTestSupport.h"
#include "core/Registry.h"
#include "core/AppSettings.h"
#include "data/api/ApiClient.h"
#include "data/projects/ApiProjectProvider.h"
#include "data/projects/ProjectRepository.h"
#include "services/uploads/DbController.h"
#include "services/uploads/FolderWatchService.h"
#include "services/uploads/GalleryUploadService.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

using namespace pivra;
using namespace pivra::test;

namespace {

// Flushed line by line, because output to a pipe is otherwise held back until a block fills. A
// reader would then see events late, and the lines still buffered would be lost when the process
// is killed.
void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The fallback serves both an unset variable and one that is not a whole number: "250" gives 250
// ms, while "2s" leaves `ok` false. A parsed zero or negative number is passed through as it
// stands.
std::chrono::milliseconds fromEnvironment(const char *name, std::chrono::milliseconds fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? std::chrono::milliseconds(value) : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool resume = args.contains(QStringLiteral("--resume"));
    const bool recursive = args.contains(QStringLiteral("--recursive"));
    QStringList positional = args;
    // Options may stand anywhere among the arguments. "GALLERY DIR --recursive" leaves two
    // positional values and passes the check below, while a lone GALLERY ends in the usage text
    // and exit code 2. With --resume the positional values are not looked at.
    positional.removeIf([](const QString &a) { return a.startsWith(QStringLiteral("--")); });
    if (!resume && positional.size() != 2) {
        std::fprintf(stderr, "usage: watch-driver GALLERY DIR [--recursive] | --resume\n");
        return 2;
    }

    FixedTokenSource tokens(qEnvironmentVariable("PIVRA_ACCESS_TOKEN"));
    // Only the program name is handed on, so the settings loader never sees the driver's own
    // options.
    AppSettings::setCurrent(AppSettings::load(app.arguments().mid(0, 1)));
    ApiClient client(QUrl(qEnvironmentVariable("PIVRA_API_BASE_URL")));
    // The client is given a plain pointer to `tokens`, which is declared first. Locals are
    // destroyed in reverse order, so the source outlives the client.
    client.setTokenSource(&tokens);
    DbController db;
    if (!db.initDatabase()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.openError()));
        return 1;
    }
    RecordingNotifier notifier;
    GalleryUploadService uploads(
        std::make_unique<ProjectRepository>(std::make_unique<ApiProjectProvider>(&client)), &db,
        &notifier);
    uploads.setFinishPause(std::chrono::milliseconds(0));
    FolderWatchTimings timings;
    // Each default is passed as its own fallback, so an unset variable leaves that timing as
    // FolderWatchTimings has it.
    timings.stableFor = fromEnvironment("PIVRA_WATCH_STABLE_MS", timings.stableFor);
    timings.rescanInterval = fromEnvironment("PIVRA_WATCH_RESCAN_MS", timings.rescanInterval);
    // Declared after everything it is given a pointer to, and so destroyed before them. It gets a
    // repository of its own, but over the same client as the uploads.
    FolderWatchService watches(
        &uploads, &db,
        std::make_unique<ProjectRepository>(std::make_unique<ApiProjectProvider>(&client)),
        &notifier, timings);

    // The signals are connected before a watch is started or resumed; one emitted during that call
    // would otherwise go unprinted.
    QObject::connect(&watches, &FolderWatchService::fileQueued,
                     [](const QString &, const QString &path) {
                         say(QStringLiteral("queued ") + QFileInfo(path).fileName());
                     });
    QObject::connect(
        &watches, &FolderWatchService::fileSent,
        [](const QString &, const QString &name) { say(QStringLiteral("sent ") + name); });
    QObject::connect(&watches, &FolderWatchService::fileFailed,
                     [](const QString &, const QString &name, const QString &reason) {
                         say(QStringLiteral("failed ") + name + QStringLiteral(": ") + reason);
                     });
    QObject::connect(&watches, &FolderWatchService::pausedChanged,
                     [](const QString &, bool paused) {
                         say(paused ? QStringLiteral("paused") : QStringLiteral("resumed"));
                     });

    if (resume) {
        watches.resumeSavedWatches();
    } else {
        QString why;
        // A relative DIR is made absolute against the current folder: "pics" started from /tmp is
        // watched as /tmp/pics.
        if (!watches.startWatching(positional.at(0), QFileInfo(positional.at(1)).absoluteFilePath(),
                                   recursive, false, &why)) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return 1;
        }
    }
    // Printed only once starting or resuming has returned, so a reader can take this line as the
    // sign that the set-up is over.
    say(QStringLiteral("watching ") + watches.watchedGalleries().join(u' '));
    return QCoreApplication::exec();
}
