/*
 * Assembles the running program around a QML engine and connects it to requests for opening files.
 * build makes the registrations, sets the routes, prepares the engine, loads the root QML and only
 * then navigates to the first route. acceptOpenRequests depends on build, whose registrations
 * include the FileOpenRequests it looks up. The informational options are answered from the raw
 * arguments alone, so they need neither Qt objects nor the registry.
 */
#include "app/startup/PivraApp.h"

#include "app/navigation/Navigator.h"
#include "app/routes/AppPages.h"
#include "app/startup/FileOpenRequests.h"
#include "app/startup/InitialBindings.h"
#include "app/startup/SingleInstance.h"
#include "core/Logging.h"
#include "core/Registry.h"
#include "data/api/GuardedNetworkAccessManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQmlApplicationEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QWindow>

#include <cstdio>
#include <string_view>

namespace pivra {
namespace {

// Images from the service are cached on disk, so a gallery opened again draws at once.
class DiskCachedNetworkFactory : public QQmlNetworkAccessManagerFactory
{
public:
    // The QML engine may call this from more than one thread, so each call builds its own manager
    // and cache and shares no member state. The cache belongs to its manager and goes with it.
    QNetworkAccessManager *create(QObject *parent) override
    {
        auto *manager = new GuardedNetworkAccessManager(parent);
        auto *cache = new QNetworkDiskCache(manager);
        cache->setCacheDirectory(
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images"));
        // The limit is in bytes: 512 MiB, or 536870912. The ll suffix makes the multiplication
        // 64-bit.
        cache->setMaximumCacheSize(512ll * 1024 * 1024);
        manager->setCache(cache);
        return manager;
    }
};

void bringToFront(QQmlApplicationEngine &engine)
{
    for (QObject *root : engine.rootObjects()) {
        if (auto *window = qobject_cast<QWindow *>(root)) {
            // Only a minimized window is restored; calling showNormal on a maximized one would
            // shrink it.
            if (window->visibility() == QWindow::Minimized)
                window->showNormal();
            // Raising changes the stacking order, while activation asks for keyboard focus, which
            // the window system may refuse.
            window->raise();
            window->requestActivate();
        }
    }
}

} // namespace

std::optional<int> PivraApp::answerInformationalOptions(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        // Whatever follows a bare -- is a file name, so "-- --help" starts the program normally.
        // Before that the first match wins: "--help --version" prints only the help.
        if (argument == "--")
            break;
        if (argument == "--version" || argument == "-v") {
            std::printf("%s %s\n", title, PIVRA_VERSION);
            return 0;
        }
        if (argument == "--help" || argument == "-h") {
            std::printf(
                "Usage: pivra-studio [OPTIONS] [FILES...]\n"
                "%s: the desktop client of a photo studio's online service.\n"
                "JPEG files given on the command line go to the upload area of the open gallery.\n"
                "\n"
                "Options:\n"
                "  --api-base-url URL         the service's API address (PIVRA_API_BASE_URL)\n"
                "  --gallery-site-url URL     the gallery site of client links (PIVRA_GALLERY_SITE_URL)\n"
                "  --ai-registration-url URL  the AI registration site (PIVRA_AI_REGISTRATION_URL)\n"
                "  --probe-url URL            the reachability probe address (PIVRA_PROBE_URL)\n"
                "  -h, --help                 print this help and end\n"
                "  -v, --version              print the version and end\n",
                title);
            return 0;
        }
    }
    return std::nullopt;
}

void PivraApp::configureProcess()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Shown by the settings section (Qt.application.version); the project's version in CMake.
    QCoreApplication::setApplicationVersion(QStringLiteral(PIVRA_VERSION));
    // Ties the window to the installed desktop entry and icon (named in CMake too).
    QGuiApplication::setDesktopFileName(QStringLiteral(PIVRA_APP_ID));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(PIVRA_APP_ID)));
    // The Quick Controls style cannot be changed once QML that imports the controls has been
    // loaded, so it is chosen here, ahead of the engine.
    QQuickStyle::setStyle(QStringLiteral("Material"));
}

bool PivraApp::build(QQmlApplicationEngine &engine)
{
    // The registrations come first, so that screens created by the routes or the root QML can find
    // their services.
    InitialBindings::dependencies();
    Navigator::instance()->setRoutes(AppPages::routes());

    // The engine does not take ownership of the factory. Being static, it outlives an engine that
    // is destroyed before the program's static objects.
    static DiskCachedNetworkFactory networkFactory;
    engine.setNetworkAccessManagerFactory(&networkFactory);
    // QML warnings go to the UI log category once, instead of straight to the console.
    engine.setOutputWarningsToStandardError(false);
    QObject::connect(&engine, &QQmlEngine::warnings, &engine, [](const QList<QQmlError> &warnings) {
        for (const QQmlError &warning : warnings)
            qCWarning(lcUi).noquote() << warning.toString();
    });

    engine.load(QUrl(QStringLiteral("qrc:/Pivra/Main.qml")));
    // load returns nothing; a failure shows only as an empty list of root objects. Stopping here
    // avoids navigating without a window.
    if (engine.rootObjects().isEmpty())
        return false;
    Navigator::instance()->offAllNamed(QString::fromLatin1(firstRoute));
    return true;
}

void PivraApp::acceptOpenRequests(QQmlApplicationEngine &engine, SingleInstance &instance,
                                  const QStringList &launchFiles)
{
    auto *requests = ServiceRegistry::instance().find<FileOpenRequests>();
    // With requests as the context object, the connection ends when that object is destroyed. The
    // engine is captured by reference and must stay alive as long as activationRequested can be
    // emitted.
    QObject::connect(&instance, &SingleInstance::activationRequested, requests,
                     [&engine, requests](const QStringList &paths) {
                         bringToFront(engine);
                         requests->open(paths);
                     });
    // This launch's own files go first, ahead of those from later launches that are still held
    // back. An empty list does nothing.
    requests->open(launchFiles);
    // Emits the held requests at once and empties the queue, so the connection above must already
    // exist or they would be lost.
    instance.startDelivering();
}

} // namespace pivra
