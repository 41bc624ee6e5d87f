// pivra-bench-project-grid [--projects N] [--seconds S]
//
// The project grid of the home screen with many projects, in the real application window
// (1200 x 720) against the stand-in service:
//  1. gives the demo studio N projects (default 500; it has 20), each with a cover of its own;
//  2. opens the home screen, loads the whole list (without the pauses between pages, which
//     only pace the requests) and shows the Projects section;
//  3. scrolls the grid from the top to the bottom at an even speed over S seconds (default 20)
//     and prints the frame intervals, the number of cards that exist at once, and the
//     process's resident memory (sampled, and the peak).

#include "../common/ScrollBench.h"
#include "app/home/HomeController.h"
#include "app/projects/ProjectController.h"
#include "support/QuickItems.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QJsonObject>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(PivraPlugin)

using namespace pivra;
using namespace pivra::bench;
using namespace std::chrono_literals;

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("projects"), QStringLiteral("projects of the studio"),
                      QStringLiteral("N"), QStringLiteral("500")});
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("duration of the scroll"),
                      QStringLiteral("S"), QStringLiteral("20")});
    parser.process(app);
    const int wanted = parser.value(QStringLiteral("projects")).toInt();
    const int seconds = parser.value(QStringLiteral("seconds")).toInt();

    test::ServiceProcess service;
    if (!service.start()) {
        print(QStringLiteral("the stand-in service did not start: ") + service.errorText());
        return 1;
    }
    // The demo studio starts with 20 projects.
    for (int missing = wanted - 20; missing > 0; missing -= 1000) {
        const auto reply = service.dev("POST", QStringLiteral("projects"),
                                       {{QStringLiteral("count"), std::min(missing, 1000)}});
        if (reply.status != 200) {
            print(QStringLiteral("the stand-in service did not add projects"));
            return 1;
        }
    }

    QString access;
    std::unique_ptr<QQmlApplicationEngine> engine = openSignedInWindow(service, access);
    if (!engine)
        return 1;
    QQuickWindow *window = windowOf(*engine);
    const double baseline = residentMb();

    ProjectController::setPagePause(0ms);
    Navigator::instance()->offAllNamed(QStringLiteral("/home"));
    auto *home = ServiceRegistry::instance().find<HomeController>();
    auto *projects = ServiceRegistry::instance().find<ProjectController>();
    if (!waitUntil(
            [&] {
                return !home->isLoading() && !projects->isLoading() &&
                       projects->projects().size() >= wanted;
            },
            120s)) {
        print(QStringLiteral("the project list did not load (%1 of %2)")
                  .arg(projects->projects().size())
                  .arg(wanted));
        return 1;
    }
    home->goToProjects();

    const QString counted =
        QStringLiteral("projects in the grid:      %1").arg(projects->projects().size());
    if (!scrollGridAndReport(window, QStringLiteral("projectGrid"), seconds, counted, baseline))
        return 1;

    engine.reset();
    ServiceRegistry::instance().clear();
    return 0;
}
