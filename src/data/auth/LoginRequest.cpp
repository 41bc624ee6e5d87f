/*
 * Builds the JSON body that ApiAuthProvider::login() posts.
 */
#include "data/auth/LoginRequest.h"

namespace pivra {

QJsonObject LoginRequest::toJson() const
{
    return {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
}

} // namespace pivra
