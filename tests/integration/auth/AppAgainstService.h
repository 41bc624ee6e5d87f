#pragma once

// The program's own start-up registrations and route table against a stand-in service, with
// an in-memory keychain and a reachability check the test answers. For tests that go through
// sign-in and the home screen without drawing them.

#include "app/connectivity/ConnectivityController.h"
#include "app/navigation/Navigator.h"
#include "app/routes/AppPages.h"
#include "app/startup/InitialBindings.h"
#include "core/AppSettings.h"
#include "core/InMemoryCacheService.h"
#include "core/Registry.h"
#include "data/auth/Storage.h"
#include "support/FakeSecureStore.h"
#include "support/ServiceProcess.h"

#include <QSettings>

#include <functional>

namespace pivra::test {

struct AppAgainstService
{
    FakeSecureStore *keychain = nullptr; // owned by `storage`
    Storage *storage = nullptr;
};

// `settingsFile` keeps the keychain removals that failed; `probe` answers the reachability check.
inline AppAgainstService startAppAgainst(const ServiceProcess &service, const QString &settingsFile,
                                         std::function<QCoro::Task<ProbeResult>()> probe)
{
    using namespace std::chrono_literals;
    AppSettings settings = AppSettings::defaults();
    settings.apiBaseUrl = service.baseUrl();
    settings.probeUrl = service.probeUrl();
    AppSettings::setCurrent(settings);

    AppAgainstService app;
    auto &registry = ServiceRegistry::instance();
    auto backend = std::make_unique<FakeSecureStore>();
    backend->pause = 0ms;
    app.keychain = backend.get();
    app.storage = registry.put<Storage>(std::make_unique<Storage>(std::move(backend)), {}, true);
    app.storage->setPendingRemovalsFile(
        std::make_unique<QSettings>(settingsFile, QSettings::IniFormat));
    registry.put<InMemoryCacheService>(std::make_unique<InMemoryCacheService>());
    ConnectivityController::Options options;
    options.probe = std::move(probe);
    options.firstCheck = 1h;
    options.watchPlatform = false;
    registry.put<ConnectivityController>(std::make_unique<ConnectivityController>(options), {},
                                         true);
    // The program's own start-up registrations (the monitor above is kept).
    InitialBindings::dependencies();
    Navigator::instance()->setRoutes(AppPages::routes());
    return app;
}

} // namespace pivra::test
