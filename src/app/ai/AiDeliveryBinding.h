#pragma once

#include "app/navigation/Route.h"

namespace pivra {

// "/ai-delivery": the AI delivery controller of the project open in the workspace.
class AiDeliveryBinding
{
public:
    static void dependencies(const RouteEntry &entry);
};

} // namespace pivra
