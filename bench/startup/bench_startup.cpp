// pivra-bench-startup --app BIN [--runs N]
//
// Cold start of the application, as a user sees it: the app is started as a new process N times
// (default 9) with no sign-in stored, and N times with a valid sign-in stored in the keychain,
// against the stand-in service (PIVRA_SERVICE_BIN). For each start it takes, from the app's own
// log, when the first frame of the splash screen, and then of the sign-in or the home screen,
// was drawn, and the process's resident memory right then. Prints the medians.
//
// Times run from the moment the process is started. The log lines carry the monotonic clock
// (QT_MESSAGE_PATTERN "%{time boot}"), the same clock this program reads before the start. The
// first frame of a screen is the first frame the window finished after the navigator opened its
// route; the scene graph renders on the window's own thread (QSG_RENDER_LOOP=basic), so that
// frame was built after the route opened and shows the screen.
//
// Run it through run.sh: it needs an X server and a session bus with an unlocked keyring.

#include "data/auth/KeychainBackend.h"
#include "data/auth/Storage.h"
#include "data/auth/TokenStorage.h"
#include "support/ServiceProcess.h"
#include "support/TaskWait.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace pivra;

namespace {

void print(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Resident memory of a process, in MB.
double residentMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Start
{
    double splashFrame = 0; // seconds from the process start
    double splashRss = 0;   // MB
    double routeOpened = 0; // the splash decision: the target route was opened
    double targetFrame = 0;
    double targetRss = 0;
};

// Starts the app once and follows its log until the first frame of `route`; nothing when that
// did not come within a minute.
std::optional<Start> startOnce(const QString &app, const QProcessEnvironment &environment,
                               const QString &route)
{
    static const QRegularExpression stamped(QStringLiteral("^\\s*(\\d+)\\.(\\d{3}) (\\S+) (.*)$"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 startedMs = QDeadlineTimer::current().deadline();
    process.start(app, {});
    if (!process.waitForStarted(10000))
        return std::nullopt;

    Start start;
    bool splashDrawn = false;
    bool routeSeen = false;
    QByteArray pending;
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        pending += process.readAllStandardError();
        qsizetype newline;
        while ((newline = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(newline));
            pending.remove(0, newline + 1);
            const auto match = stamped.match(line);
            if (!match.hasMatch())
                continue;
            const double at =
                (match.captured(1).toLongLong() * 1000 + match.captured(2).toInt() - startedMs) /
                1000.0;
            const QString category = match.captured(3);
            const QString message = match.captured(4);
            if (category == u"pivra.nav" && message.endsWith(QStringLiteral(" : ") + route)) {
                routeSeen = true;
                start.routeOpened = at;
            } else if (category == u"qt.scenegraph.time.renderloop" &&
                       message.contains(QStringLiteral("frame rendered"), Qt::CaseInsensitive)) {
                if (!splashDrawn) {
                    splashDrawn = true;
                    start.splashFrame = at;
                    start.splashRss = residentMb(process.processId());
                } else if (routeSeen) {
                    start.targetFrame = at;
                    start.targetRss = residentMb(process.processId());
                    process.terminate();
                    process.waitForFinished(10000);
                    return start;
                }
            }
        }
    }
    process.kill();
    process.waitForFinished(10000);
    print(QStringLiteral("  no first frame of %1 (stderr: %2)")
              .arg(route, QString::fromUtf8(pending.right(400))));
    return std::nullopt;
}

// Stores (or, with empty texts, clears) the sign-in in the keychain, as the app keeps it.
void storeSignIn(const QString &access, const QString &refresh)
{
    Storage storage(std::make_unique<KeychainBackend>());
    TokenStorage tokens(&storage);
    if (access.isEmpty())
        test::waitForTask(tokens.clearTokens());
    else
        test::waitForTask(tokens.saveTokens(access, refresh));
    if (!storage.isPersistent())
        print(QStringLiteral("warning: the keychain is not available: ") +
              storage.unavailableReason());
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll().split(' ').value(0));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption appOption(QStringLiteral("app"), QStringLiteral("pivra-studio"),
                                       QStringLiteral("BIN"));
    const QCommandLineOption runsOption(QStringLiteral("runs"),
                                        QStringLiteral("starts of each kind"), QStringLiteral("N"),
                                        QStringLiteral("9"));
    parser.addOptions({appOption, runsOption});
    parser.addHelpOption();
    parser.process(application);
    const int runs = std::max(1, parser.value(runsOption).toInt());
    if (!parser.isSet(appOption)) {
        print(QStringLiteral("usage: pivra-bench-startup --app BIN [--runs N]"));
        return 2;
    }
    const QString app = parser.value(appOption);

    test::ServiceProcess service;
    if (!service.start()) {
        print(QStringLiteral("the stand-in service did not start: ") + service.errorText());
        return 1;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PIVRA_API_BASE_URL"), service.baseUrl().toString());
    environment.insert(QStringLiteral("PIVRA_PROBE_URL"), service.probeUrl().toString());
    environment.insert(QStringLiteral("PIVRA_GALLERY_SITE_URL"),
                       service.gallerySiteUrl().toString());
    environment.insert(QStringLiteral("PIVRA_AI_REGISTRATION_URL"),
                       service.aiRegistrationUrl().toString());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QSG_RENDER_LOOP"), QStringLiteral("basic"));
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"),
                       QStringLiteral("%{time boot} %{category} %{message}"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("*.debug=false;pivra.nav.debug=true;"
                                      "qt.scenegraph.time.renderloop.debug=true"));

    print(QStringLiteral("Cold start of %1 under X (Mesa llvmpipe), median of %2 starts; load %3")
              .arg(QFileInfo(app).fileName())
              .arg(runs)
              .arg(loadAverage()));
    print(QStringLiteral("  start                 splash frame  RSS      screen frame  RSS      "
                         "route opened  opened to frame"));
    for (const bool signedIn : {false, true}) {
        if (signedIn) {
            const auto [access, refresh] = service.signIn();
            storeSignIn(access, refresh);
        } else {
            storeSignIn({}, {});
        }
        const QString route = signedIn ? QStringLiteral("/home") : QStringLiteral("/login");
        std::vector<double> splash, splashRss, opened, frame, rss, openedToFrame;
        for (int i = 0; i < runs; ++i) {
            const std::optional<Start> start = startOnce(app, environment, route);
            if (!start)
                return 1;
            splash.push_back(start->splashFrame);
            splashRss.push_back(start->splashRss);
            opened.push_back(start->routeOpened);
            frame.push_back(start->targetFrame);
            rss.push_back(start->targetRss);
            openedToFrame.push_back(start->targetFrame - start->routeOpened);
        }
        print(QStringLiteral("  %1  %2 s    %3 MB  %4 s    %5 MB  %6 s      %7 s")
                  .arg(signedIn ? QStringLiteral("signed in, home     ")
                                : QStringLiteral("signed out, sign-in "))
                  .arg(median(splash), 6, 'f', 3)
                  .arg(median(splashRss), 4, 'f', 0)
                  .arg(median(frame), 6, 'f', 3)
                  .arg(median(rss), 4, 'f', 0)
                  .arg(median(opened), 6, 'f', 3)
                  .arg(median(openedToFrame), 6, 'f', 3));
    }
    print(QStringLiteral("  load after: %1").arg(loadAverage()));
    storeSignIn({}, {});
    return 0;
}
