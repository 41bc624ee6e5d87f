#pragma once

#include "data/api/ApiResponse.h"
#include "data/auth/LoginRequest.h"
#include "data/auth/LoginResponse.h"
#include "data/profile/Profile.h"

#include <QCoro/QCoroTask>

namespace pivra {

class ApiClient;

// The sign-in endpoints.
class ApiAuthProvider
{
public:
    explicit ApiAuthProvider(ApiClient *client);

    // POST "user/login/". An answer without both tokens is a failure with noTokensMessage. A
    // request that gets no answer throws TransportError to the caller.
    QCoro::Task<ApiResponse<LoginResponse>> login(LoginRequest request);
    static constexpr const char *noTokensMessage =
        "Sign-in failed: the service sent no sign-in tokens. Please try again.";
    // GET "user/profile/", the check that the stored token still opens the profile. A request
    // that gets no answer becomes a failed response.
    QCoro::Task<ApiResponse<Profile>> user();

private:
    ApiClient *m_client;
};

} // namespace pivra
