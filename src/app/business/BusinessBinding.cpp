/*
 * Registers the business route's controllers, with the screen's own created at once and the
 * sections' left as factories, so that BusinessDetailsController finds the screen controller
 * registered when its onInit connects to it.
 */
#include "app/business/BusinessBinding.h"

#include "app/business/BusinessController.h"
#include "app/business/BusinessDetailsController.h"
#include "app/business/TeamManagementController.h"
#include "data/business/BusinessRepository.h"

namespace pivra {

void BusinessBinding::dependencies(const RouteEntry &)
{
    auto &registry = ServiceRegistry::instance();
    registry.put<BusinessController>(
        std::make_unique<BusinessController>(BusinessRepository::to()));
    registry.lazyPut<BusinessDetailsController>(
        [] { return std::make_unique<BusinessDetailsController>(BusinessRepository::to()); });
    registry.lazyPut<TeamManagementController>(
        [] { return std::make_unique<TeamManagementController>(BusinessRepository::to()); });
}

} // namespace pivra
