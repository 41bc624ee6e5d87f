#pragma once

#include "data/profile/Profile.h"

#include <QJsonObject>
#include <QString>

namespace pivra {

// The answer of the sign-in and of the token refresh: both tokens and the user.
struct LoginResponse
{
    bool success = false;
    QString refresh;
    QString access;
    Profile user;

    // Without both tokens the defaults stay (no failure). With them, "user" must be an object:
    // a missing or null user fails the decoding.
    static LoginResponse fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    // Both tokens are there. An answer without them signs nobody in and renews nothing.
    bool hasTokens() const { return !access.isEmpty() && !refresh.isEmpty(); }
};

} // namespace pivra
