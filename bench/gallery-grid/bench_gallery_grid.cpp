// pivra-bench-gallery-grid [--images N] [--seconds S]
//
// The images grid of the gallery screen with thousands of images, in the real application
// window (1200 x 720) against the stand-in service:
//  1. opens the demo project's digital gallery (300 pictures) through the gallery route;
//  2. adds copies of its images up to N (default 5,000), each under its own address (a query
//     string), so that every tile is fetched and decoded on its own, as distinct pictures are;
//  3. scrolls the grid from the top to the bottom at an even speed over S seconds (default 40)
//     and prints the frame intervals (how responsive the window stays), the number of tiles
//     that exist at once, and the process's resident memory (sampled, and the peak).

#include "app/gallery/ManageGalleryController.h"
#include "app/navigation/Navigator.h"
#include "app/routes/AppPages.h"
#include "app/startup/PivraApp.h"
#include "core/AppSettings.h"
#include "core/Registry.h"
#include "data/auth/Storage.h"
#include "data/auth/TokenStorage.h"
#include "support/QuickItems.h"
#include "support/ServiceProcess.h"
#include "support/TaskWait.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QUrlQuery>
#include <QtQml/qqmlextensionplugin.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(PivraPlugin)

using namespace pivra;
using namespace std::chrono_literals;

namespace {

void print(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Resident memory now, in MB.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

double peakResidentMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Unlike QTest::qWaitFor, never sleeps between turns of the event loop, so the frames measured
// while it waits are not held back.
bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = qsizetype(std::min<double>(double(values.size() - 1), p * double(values.size())));
    return values.at(at);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("images"), QStringLiteral("images in the grid"), QStringLiteral("N"),
                      QStringLiteral("5000")});
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("duration of the scroll"),
                      QStringLiteral("S"), QStringLiteral("40")});
    parser.process(app);
    const int wanted = parser.value(QStringLiteral("images")).toInt();
    const int seconds = parser.value(QStringLiteral("seconds")).toInt();

    test::ServiceProcess service;
    if (!service.start()) {
        print(QStringLiteral("the stand-in service did not start: ") + service.errorText());
        return 1;
    }
    AppSettings settings = AppSettings::defaults();
    settings.apiBaseUrl = service.baseUrl();
    settings.probeUrl = service.probeUrl();
    AppSettings::setCurrent(settings);
    ServiceRegistry::instance().put<Storage>(std::make_unique<Storage>(), {}, true);
    const auto [access, refresh] = service.signIn();
    test::waitForTask(TokenStorage().saveTokens(access, refresh));
    const QString galleryId =
        service.dev("GET", QStringLiteral("state")).json.object().value(QStringLiteral("digital_gallery_id")).toString();
    const auto galleryReply = service.request(
        "GET", service.baseUrl().resolved(QUrl(QStringLiteral("events/galleries/%1/").arg(galleryId))), {},
        access.toUtf8());
    const Gallery gallery = Gallery::fromJson(galleryReply.json.object());

    PivraApp::configureProcess();
    auto *engine = new QQmlApplicationEngine;
    if (!PivraApp::build(*engine))
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
    window->resize(1200, 720);
    window->show();
    // The start screen without its start-up decision, so nothing navigates on its own.
    QList<RouteSpec> routes = AppPages::routes();
    for (RouteSpec &route : routes) {
        if (route.name == u"/splash")
            route.binding = nullptr;
    }
    Navigator::instance()->setRoutes(routes);
    Navigator::instance()->offAllNamed(QStringLiteral("/splash"));
    const double baseline = residentMb();

    ManageGalleryController::openGallery(gallery, GalleryTypes::digitalGallery);
    auto *controller = ServiceRegistry::instance().find<ManageGalleryController>();
    if (!waitUntil([&] { return !controller->isLoading(); }, 60s)) {
        print(QStringLiteral("the gallery did not load"));
        return 1;
    }
    GalleryImageListModel *images = controller->uploadedImages();
    const QList<GalleryImage> originals = images->images();
    QList<GalleryImage> copies;
    for (int i = images->count(); i < wanted; ++i) {
        GalleryImage copy = originals.at(i % originals.size());
        copy.id = QStringLiteral("bench-%1").arg(i);
        if (copy.small && copy.small->url) {
            QUrl url(*copy.small->url);
            url.setQuery(QStringLiteral("copy=%1").arg(i));
            copy.small->url = url.toString();
        }
        copies << copy;
    }
    images->append(copies);
    controller->onNavItemSelected(1);

    QQuickItem *grid = nullptr;
    waitUntil(
        [&] {
            grid = test::findVisible(window, QStringLiteral("galleryImagesGrid"));
            return grid != nullptr;
        },
        10s);
    if (!grid) {
        print(QStringLiteral("the images grid did not show"));
        return 1;
    }
    waitUntil([] { return false; }, 3s); // the first screen of tiles comes in
    const double start = residentMb();

    QList<double> intervals;
    QElapsedTimer frameClock;
    frameClock.start();
    qint64 lastFrame = -1;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        const qint64 now = frameClock.nsecsElapsed();
        if (lastFrame >= 0)
            intervals << double(now - lastFrame) / 1e6;
        lastFrame = now;
    });

    const double bottom = grid->property("contentHeight").toDouble() - grid->height();
    double peakSample = start;
    int maxTiles = 0;
    QElapsedTimer scroll;
    scroll.start();
    const double duration = double(seconds) * 1000.0;
    QTimer stepper;
    stepper.setInterval(16);
    QObject::connect(&stepper, &QTimer::timeout, [&] {
        const double t = std::min(1.0, double(scroll.elapsed()) / duration);
        grid->setProperty("contentY", t * bottom);
        window->update();
    });
    QTimer sampler;
    sampler.setInterval(200);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        peakSample = std::max(peakSample, residentMb());
        const QQuickItem *content = grid->property("contentItem").value<QQuickItem *>();
        if (content)
            maxTiles = std::max(maxTiles, int(content->childItems().size()));
    });
    stepper.start();
    sampler.start();
    waitUntil([&] { return scroll.elapsed() >= qint64(duration) + 2000; }, std::chrono::milliseconds(qint64(duration) + 60000));
    stepper.stop();
    sampler.stop();

    const auto slow = std::count_if(intervals.cbegin(), intervals.cend(), [](double ms) { return ms > 50; });
    print(QStringLiteral("images in the grid:        %1 (%2 columns, scrolled %3 px in %4 s)")
              .arg(images->count())
              .arg(qRound(grid->width() / grid->property("cellWidth").toDouble()))
              .arg(qRound(bottom))
              .arg(seconds));
    print(QStringLiteral("frames drawn:              %1").arg(intervals.size() + 1));
    print(QStringLiteral("frame interval ms:         median %1, p95 %2, p99 %3, max %4; over 50 ms: %5")
              .arg(percentile(intervals, 0.5), 0, 'f', 1)
              .arg(percentile(intervals, 0.95), 0, 'f', 1)
              .arg(percentile(intervals, 0.99), 0, 'f', 1)
              .arg(percentile(intervals, 1.0), 0, 'f', 1)
              .arg(slow));
    print(QStringLiteral("tiles alive at once (max): %1").arg(maxTiles));
    print(QStringLiteral("resident MB:               window %1, grid shown %2, peak while scrolling %3, process peak %4")
              .arg(baseline, 0, 'f', 0)
              .arg(start, 0, 'f', 0)
              .arg(peakSample, 0, 'f', 0)
              .arg(peakResidentMb(), 0, 'f', 0));

    delete engine;
    ServiceRegistry::instance().clear();
    return 0;
}
