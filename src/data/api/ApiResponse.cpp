/*
 * Decoding helpers that do not depend on the record type, kept out of the ApiResponse template.
 */
#include "data/api/ApiResponse.h"

namespace pivra::envelope {

void logDecodingFailure(const char *prefix, const QString &failure, const QString &stack)
{
    qCDebug(lcApi).noquote() << QString::fromLatin1(prefix) + failure + QStringLiteral("\nstack: ") + stack;
}

std::pair<QString, QString> errorDetails(const HttpReply &reply, const QString &fallbackMessage)
{
    // Both defaults stay unless the body holds text: {"message": 5, "error_code": "x"} gives the
    // fallback and "x".
    QString message = fallbackMessage;
    QString code = QStringLiteral("unknown_error");
    if (reply.json.isObject()) {
        const QJsonObject body = reply.json.object();
        const QJsonValue m = body.value(QStringLiteral("message"));
        if (m.isString())
            message = m.toString();
        const QJsonValue c = body.value(QStringLiteral("error_code"));
        if (c.isString())
            code = c.toString();
    }
    return {message, code};
}

// Tells a code the body names from the "unknown_error" that errorDetails() fills in.
bool hasErrorCode(const HttpReply &reply)
{
    return reply.json.isObject() && reply.json.object().value(QStringLiteral("error_code")).isString();
}

} // namespace pivra::envelope
