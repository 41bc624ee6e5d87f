// The response envelope over any status and body, and a failed request carrying that reply.

#include "JsonTargets.h"

#include "data/api/ServerResponse.h"

#include <iterator>

using namespace pivra;

PIVRA_FUZZ_TARGET(envelope)
{
    if (size == 0) {
        return;
    }
    // The first byte picks the status, the rest is the body.
    static constexpr int kStatuses[] = {200, 201, 204, 301, 400, 401, 403,
                                        404, 409, 422, 429, 500, 502, 503};
    const int status = kStatuses[data[0] % std::size(kStatuses)];
    const HttpReply reply = fuzz::replyWith(status, data + 1, size - 1);

    const auto outcome = ApiResponse<ServerResponse>::getResponse(reply, &ServerResponse::fromJson);
    fuzz::checkAnswer(outcome);
    PIVRA_FUZZ_CHECK(status < 400 || !outcome.success);

    // A body without "result" is the record itself, handed over unchanged.
    const auto whole =
        ApiResponse<QJsonObject>::getResponse(reply, [](const QJsonObject &json) { return json; });
    fuzz::checkAnswer(whole);
    if (whole.success && !reply.json.object().contains(QStringLiteral("result"))) {
        PIVRA_FUZZ_CHECK(whole.data && *whole.data == reply.json.object());
    }

    const auto failed = ApiResponse<ServerResponse>::fromException(
        TransportError(TransportError::Kind::BadResponse, QString(), HttpRequest(), reply));
    PIVRA_FUZZ_CHECK(!failed.success && failed.error.has_value());
    (void)failed.error->toString();
}
