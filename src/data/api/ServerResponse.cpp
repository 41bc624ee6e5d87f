/*
 * Converts an outcome reply from and to JSON.
 */
#include "data/api/ServerResponse.h"

#include "data/api/JsonReader.h"

namespace pivra {

ServerResponse ServerResponse::fromJson(const QJsonObject &json)
{
    const JsonReader r(json);
    ServerResponse response;
    // Assigned only when present, so an empty object keeps the struct's defaults and reads as a
    // failure. A wrong type throws from JsonReader.
    if (const auto result = r.optBool(QStringLiteral("result")))
        response.result = *result;
    if (const auto message = r.optString(QStringLiteral("message")))
        response.message = *message;
    return response;
}

QJsonObject ServerResponse::toJson() const
{
    return {{QStringLiteral("result"), result}, {QStringLiteral("message"), message}};
}

} // namespace pivra
