/*
 * Converts the sign-in answer from and to JSON, deriving success from the tokens.
 */
#include "data/auth/LoginResponse.h"

#include "data/api/JsonReader.h"

namespace pivra {

LoginResponse LoginResponse::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    LoginResponse response;
    // Returns before "user" is looked at, so an answer without tokens needs no user. Empty tokens
    // pass this test, which is why callers still need hasTokens().
    if (!r.has(QStringLiteral("refresh")) || !r.has(QStringLiteral("access")))
        return response;
    response.refresh = r.requireString(QStringLiteral("refresh"));
    response.access = r.requireString(QStringLiteral("access"));
    response.success = true;
    const auto user = r.optObject(QStringLiteral("user"));
    if (!user)
        throw JsonTypeError(QStringLiteral("\"user\" is missing"));
    response.user = Profile::fromJson(*user);
    return response;
}

QJsonObject LoginResponse::toJson() const
{
    return {{QStringLiteral("success"), success},
            {QStringLiteral("refresh"), refresh},
            {QStringLiteral("access"), access},
            {QStringLiteral("user"), user.toJson()}};
}

} // namespace pivra
