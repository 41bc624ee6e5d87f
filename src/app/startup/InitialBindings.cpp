#include "app/startup/InitialBindings.h"

#include "app/auth/AuthController.h"
#include "app/connectivity/AppController.h"
#include "app/connectivity/ConnectivityController.h"
#include "app/kit/Notifier.h"
#include "app/selections/PhotoSelections.h"
#include "app/startup/FileOpenRequests.h"
#include "core/AppSettings.h"
#include "data/api/ApiClient.h"
#include "data/auth/ApiAuthProvider.h"
#include "data/auth/ApiAuthRepository.h"
#include "services/uploads/DbController.h"
#include "core/Registry.h"

namespace pivra {

void InitialBindings::dependencies()
{
    auto &registry = ServiceRegistry::instance();
    // Notices and the busy overlay, for screens and long-lived work alike.
    auto *notifier =
        registry.put<UserNotifier>(std::make_unique<Notifier>(Notifier::Durations()), {}, true);
    // Files the desktop opens with the program, for the open gallery screen.
    registry.put<FileOpenRequests>(std::make_unique<FileOpenRequests>(notifier), {}, true);

    // Connectivity monitor, sign-in state, the service client and the sign-in endpoints.
    registry.put<ConnectivityController>(std::make_unique<ConnectivityController>(), {}, true);
    auto *auth = registry.put<AuthController>(std::make_unique<AuthController>(), {}, true);
    registry.put<AppController>(std::make_unique<AppController>(), {}, true);
    auto *client = registry.put<ApiClient>(std::make_unique<ApiClient>(AppSettings::current().apiBaseUrl), {}, true);
    client->setTokenSource(auth);
    auto *authProvider = registry.put<ApiAuthProvider>(std::make_unique<ApiAuthProvider>(client), {}, true);
    registry.put<ApiAuthRepository>(std::make_unique<ApiAuthRepository>(authProvider), {}, true);
    // The local upload queue; its creation hook opens the database.
    registry.put<DbController>(std::make_unique<DbController>(), {}, true);
    // Find-and-copy and download of a client's selections, built on first use.
    PhotoSelections::registerServices();
}

} // namespace pivra
