#pragma once

#include "data/auth/ApiAuthProvider.h"

namespace pivra {

// The sign-in operations as the controllers use them; each forwards to the provider.
class ApiAuthRepository
{
public:
    explicit ApiAuthRepository(ApiAuthProvider *provider);

    // The registered repository (registered at start-up; throws when it is not).
    static ApiAuthRepository *to();

    QCoro::Task<ApiResponse<LoginResponse>> login(LoginRequest request);
    QCoro::Task<ApiResponse<Profile>> user();

private:
    ApiAuthProvider *m_provider;
};

} // namespace pivra
