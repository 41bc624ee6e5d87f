#include "app/home/HomeBinding.h"

#include "app/home/HomeController.h"

namespace pivra {

void HomeBinding::dependencies(const RouteEntry &)
{
    ServiceRegistry::instance().put<HomeController>(std::make_unique<HomeController>());
}

} // namespace pivra
