#pragma once

#include "app/navigation/Route.h"

namespace pivra {

// The business route's controllers: the screen's own at once, the sections' on first use.
class BusinessBinding
{
public:
    static void dependencies(const RouteEntry &entry);
};

} // namespace pivra
