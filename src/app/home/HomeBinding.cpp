#include "app/home/HomeBinding.h"

#include "app/home/HomeController.h"
#include "core/UserNotifier.h"
#include "data/api/ApiClient.h"
#include "services/uploads/DbController.h"
#include "services/uploads/FolderWatchService.h"

namespace pivra {

void HomeBinding::dependencies(const RouteEntry &)
{
    ServiceRegistry::instance().put<HomeController>(std::make_unique<HomeController>());
    // Signed in: the folders that galleries watched before the program closed are watched again.
    auto &registry = ServiceRegistry::instance();
    if (registry.isRegistered<DbController>() && registry.isRegistered<ApiClient>() &&
        registry.isRegistered<UserNotifier>())
        FolderWatchService::to()->resumeSavedWatches();
}

} // namespace pivra
