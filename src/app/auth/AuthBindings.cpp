/*
 * Registers a factory for each auth controller with the service registry; the controllers are
 * constructed inside the lambdas, not by these functions themselves.
 */
#include "app/auth/AuthBindings.h"

#include "app/auth/LoginController.h"

namespace pivra {

void LoginBinding::dependencies(const RouteEntry &)
{
    ServiceRegistry::instance().lazyPut<LoginController>(
        [] { return std::make_unique<LoginController>(); });
}

void ForgotPasswordBinding::dependencies(const RouteEntry &)
{
    ServiceRegistry::instance().lazyPut<ForgotPasswordController>(
        [] { return std::make_unique<ForgotPasswordController>(); });
}

} // namespace pivra
