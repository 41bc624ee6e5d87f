#pragma once

#include "app/navigation/Route.h"

namespace pivra {

// The sign-in route's controller, built when its screen first asks for it.
class LoginBinding
{
public:
    static void dependencies(const RouteEntry &entry);
};

// The forgot-password route's controller.
class ForgotPasswordBinding
{
public:
    static void dependencies(const RouteEntry &entry);
};

} // namespace pivra
