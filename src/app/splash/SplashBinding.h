#pragma once

#include "app/navigation/Route.h"

namespace pivra {

// The splash route's controller.
class SplashBinding
{
public:
    static void dependencies(const RouteEntry &entry);
};

} // namespace pivra
