/*
 * Holds the process-wide setup that UI tests share: useService replaces the current settings and
 * the registered Storage, showAppWindow builds the QML on the caller's engine, and
 * openStartScreenOnly then swaps the Navigator's routes and opens the first page.
 */
#include "support/app/AppUnderTest.h"

#include "app/navigation/Navigator.h"
#include "app/routes/AppPages.h"
#include "app/startup/PivraApp.h"
#include "core/AppSettings.h"
#include "core/Registry.h"
#include "data/auth/Storage.h"
#include "support/ServiceProcess.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>

namespace pivra::test {

void useService(const ServiceProcess &service)
{
    AppSettings settings = AppSettings::defaults();
    settings.apiBaseUrl = service.baseUrl();
    settings.probeUrl = service.probeUrl();
    settings.gallerySiteUrl = service.gallerySiteUrl();
    settings.aiRegistrationUrl = service.aiRegistrationUrl();
    AppSettings::setCurrent(settings);
    ServiceRegistry::instance().put<Storage>(std::make_unique<Storage>(), {}, true);
}

QQuickWindow *showAppWindow(QQmlApplicationEngine &engine, QSize size)
{
    PivraApp::configureProcess();
    if (!PivraApp::build(engine) || engine.rootObjects().isEmpty())
        return nullptr;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return nullptr;
    // QSize counts as empty when either side is zero or negative, so QSize(0, 720) keeps the
    // window's own size too.
    if (!size.isEmpty())
        window->resize(size);
    // A window that is not exposed within the wait's default timeout also gives null.
    return QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

void openStartScreenOnly()
{
    QList<RouteDefinition> routes = AppPages::routes();
    for (RouteDefinition &route : routes) {
        // Edits a local copy of the table; the Navigator gets this list.
        if (route.name == u"/splash")
            route.binding = nullptr;
    }
    Navigator::instance()->setRoutes(routes);
    Navigator::instance()->offAllNamed(QStringLiteral("/splash"));
}

} // namespace pivra::test
