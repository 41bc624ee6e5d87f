#pragma once

#include "app/navigation/Route.h"

namespace pivra {

// The home route's controllers.
class HomeBinding
{
public:
    static void dependencies(const RouteEntry &entry);
};

} // namespace pivra
