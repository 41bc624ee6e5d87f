/*
 * Passes sign-in calls on to the provider and returns its responses unchanged; to() looks the
 * instance up in the ServiceRegistry.
 */
#include "data/auth/ApiAuthRepository.h"

#include "core/Registry.h"

namespace pivra {

ApiAuthRepository::ApiAuthRepository(ApiAuthProvider *provider)
    : m_provider(provider)
{}

ApiAuthRepository *ApiAuthRepository::to()
{
    return ServiceRegistry::instance().find<ApiAuthRepository>();
}

QCoro::Task<ApiResponse<LoginResponse>> ApiAuthRepository::login(LoginRequest request)
{
    // Nothing is caught here: a TransportError from the provider reaches the caller.
    auto response = co_await m_provider->login(std::move(request));
    co_return response;
}

QCoro::Task<ApiResponse<Profile>> ApiAuthRepository::user()
{
    auto response = co_await m_provider->user();
    co_return response;
}

} // namespace pivra
