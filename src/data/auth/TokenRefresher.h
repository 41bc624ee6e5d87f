#pragma once

#include "data/api/HttpExchange.h"
#include "data/auth/LoginResponse.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <optional>

namespace pivra {

// Renews both tokens with a refresh token. It uses a plain client of its own: no bearer token,
// no renewal on 401, but the same time-outs as the service client, so a renewal can never hold
// a request forever. Make a new one for every renewal.
class TokenRefresher
{
public:
    // The service's API base address; the renewal goes to "user/token/refresh/" beneath it.
    explicit TokenRefresher(QUrl apiBaseUrl, HttpTimeouts timeouts = {});

    // The new tokens and user, or nothing when the renewal failed in any way (logged).
    QCoro::Task<std::optional<LoginResponse>> refresh(QString refreshToken);

private:
    QUrl m_apiBaseUrl;
    HttpTimeouts m_timeouts;
};

} // namespace pivra
