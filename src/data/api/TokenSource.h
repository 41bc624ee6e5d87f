#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace pivra {

// Where the API client gets its bearer token and how it renews it after a 401. The sign-in
// state implements it; tests may give their own.
class TokenSource
{
public:
    virtual ~TokenSource() = default;
    // The stored access token, or empty text.
    virtual QString accessToken() const = 0;
    // Renews both tokens with the stored refresh token; true when new tokens are stored.
    virtual QCoro::Task<bool> refreshTokens() = 0;
};

} // namespace pivra
