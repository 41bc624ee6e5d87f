/*
 * Puts a new splash controller into the service registry, whichever route entry is passed.
 */
#include "app/splash/SplashBinding.h"

#include "app/splash/SplashController.h"

namespace pivra {

void SplashBinding::dependencies(const RouteEntry &)
{
    ServiceRegistry::instance().put<SplashController>(std::make_unique<SplashController>());
}

} // namespace pivra
