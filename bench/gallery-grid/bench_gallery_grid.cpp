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

#include "../common/ScrollBench.h"
#include "app/gallery/ManageGalleryController.h"
#include "support/QuickItems.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrlQuery>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(PivraPlugin)

using namespace pivra;
using namespace pivra::bench;
using namespace std::chrono_literals;

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("images"), QStringLiteral("images in the grid"),
                      QStringLiteral("N"), QStringLiteral("5000")});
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
    QString access;
    std::unique_ptr<QQmlApplicationEngine> engine = openSignedInWindow(service, access);
    if (!engine)
        return 1;
    QQuickWindow *window = windowOf(*engine);
    const QString galleryId = service.dev("GET", QStringLiteral("state"))
                                  .json.object()
                                  .value(QStringLiteral("digital_gallery_id"))
                                  .toString();
    const auto galleryReply = service.request(
        "GET",
        service.baseUrl().resolved(QUrl(QStringLiteral("events/galleries/%1/").arg(galleryId))), {},
        access.toUtf8());
    const Gallery gallery = Gallery::fromJson(galleryReply.json.object());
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

    const QString counted = QStringLiteral("images in the grid:        %1").arg(images->count());
    if (!scrollGridAndReport(window, QStringLiteral("galleryImagesGrid"), seconds, counted,
                             baseline))
        return 1;

    engine.reset();
    ServiceRegistry::instance().clear();
    return 0;
}
