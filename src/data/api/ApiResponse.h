/*
 * Sorts the outcome of a call into one success-or-failure value. A reply that arrived goes through
 * getResponse(), which picks a failure by status or decodes the body with the caller's function; a
 * TransportError goes through fromException(). Both end in the same factories, so the two paths
 * yield the same shape and callers need only look at the fields. Exceptions of the JSON and Error
 * types, and standard ones, are turned into failures while decoding instead of reaching the
 * caller.
 */
#pragma once

// The result of every service call: success with an optional record, or a failure with an
// ApiError and a message a screen can show.

#include "core/Logging.h"
#include "data/api/ApiError.h"
#include "data/api/Http.h"
#include "data/api/JsonReader.h"

#include <QJsonObject>

#include <functional>
#include <optional>

namespace pivra {

namespace envelope {
// Writes the diagnostic line of a decoding failure.
void logDecodingFailure(const char *prefix, const QString &failure, const QString &stack);
// Message and code of an error reply (status 400 and above); values that are not text count as
// absent.
std::pair<QString, QString> errorDetails(const HttpReply &reply, const QString &fallbackMessage);
bool hasErrorCode(const HttpReply &reply);
} // namespace envelope

template<class T>
struct ApiResponse
{
    using FromJson = std::function<T(const QJsonObject &)>;

    bool success = false;
    // May be empty even when success is true, so test it before reading the record.
    std::optional<T> data;
    // Set by failure() and left empty by ok(). Its text can be technical, unlike the message
    // below.
    std::optional<ApiError> error;
    std::optional<QString> errorCode;
    // Text meant for the user. Decoding, timeout and connection failures leave it empty, so
    // messageOr() then gives the caller's fallback while the error keeps its own text.
    std::optional<QString> message;

    // The message for the user, or `fallback` when the response carries none.
    QString messageOr(const QString &fallback) const { return message.value_or(fallback); }

    static ApiResponse ok(std::optional<T> data, std::optional<QString> message = std::nullopt)
    {
        ApiResponse r;
        r.success = true;
        r.data = std::move(data);
        r.message = std::move(message);
        return r;
    }

    // --- failure factories
    static ApiResponse failure(ErrorType type, std::optional<QString> errorMessage,
                               std::optional<QString> code, std::optional<QString> message)
    {
        ApiResponse r;
        r.success = false;
        r.error = ApiError(type, std::move(errorMessage));
        r.errorCode = std::move(code);
        r.message = std::move(message);
        return r;
    }
    // This factory and the five after it pass the same text twice: once for the error and once as
    // the message for the user.
    static ApiResponse businessLogicError(const QString &m, std::optional<QString> code) { return failure(ErrorType::businessLogicError, m, code, m); }
    static ApiResponse badRequest(const QString &m, std::optional<QString> code) { return failure(ErrorType::badRequest, m, code, m); }
    static ApiResponse unauthorized(const QString &m, std::optional<QString> code) { return failure(ErrorType::unauthorize, m, code, m); }
    static ApiResponse notFound(const QString &m, std::optional<QString> code) { return failure(ErrorType::notFound, m, code, m); }
    static ApiResponse httpError(const QString &m, std::optional<QString> code) { return failure(ErrorType::httpError, m, code, m); }
    static ApiResponse serverError(const QString &m, std::optional<QString> code) { return failure(ErrorType::response, m, code, m); }
    // No user message here: the text describes a decoding problem and stays in the error only.
    static ApiResponse fromJsonError()
    {
        return failure(ErrorType::fromJsonError,
                       QStringLiteral("Response structure doesn't match the model or null data is provided"),
                       std::nullopt, std::nullopt);
    }
    static ApiResponse jsonFormatError(const QString &failureText)
    {
        return failure(ErrorType::jsonFormatError,
                       QStringLiteral("There is an issue with JSON decoding: ") + failureText, std::nullopt,
                       std::nullopt);
    }
    static ApiResponse unknownError() { return failure(ErrorType::unknownError, QStringLiteral("Unknown error occurred."), std::nullopt, std::nullopt); }
    static ApiResponse noNetworkError() { return failure(ErrorType::noConnection, QStringLiteral("No internet connection."), std::nullopt, std::nullopt); }
    static ApiResponse connectionTimeout() { return failure(ErrorType::connectTimeout, QStringLiteral("Connection timeout."), std::nullopt, std::nullopt); }
    static ApiResponse sendTimeout() { return failure(ErrorType::sendTimeout, QStringLiteral("Send timeout."), std::nullopt, std::nullopt); }
    static ApiResponse receiveTimeout() { return failure(ErrorType::receiveTimeout, QStringLiteral("Receive timeout."), std::nullopt, std::nullopt); }

    // Turns a reply (any status) into a response.
    static ApiResponse getResponse(const HttpReply &reply, const FromJson &fromJson)
    {
        // The status is checked before the body, so a 502 with an HTML page becomes a server error
        // with "Error occurred" and "unknown_error", not a JSON failure.
        if (reply.status >= 400)
            return fromErrorStatus(reply.status, envelope::errorDetails(reply, QStringLiteral("Error occurred")));
        try {
            // The parse failure must be tested first. A body that did not parse is no object
            // either, and the next check would report it as a type error.
            if (reply.jsonParseFailed)
                throw JsonFormatError(reply.jsonParseError);
            if (!reply.json.isObject())
                throw JsonTypeError(QStringLiteral("the reply body is not an object"));
            const QJsonObject body = reply.json.object();
            // Without a "result" key the whole body is the record, and no message is set. The key
            // must match exactly, so a page that has "results" but no "result" takes this way.
            if (!body.contains(QStringLiteral("result")))
                return ok(fromJson(body));

            const JsonReader reader(body);
            const QJsonValue result = body.value(QStringLiteral("result"));
            // Checked explicitly because QJsonValue::toBool() gives false for a value of another
            // type, so "result": "true" would otherwise pass for a refusal by the service.
            if (!result.isBool())
                throw JsonTypeError(QStringLiteral("\"result\" is not a boolean"));
            const QString message = reader.string(QStringLiteral("message"));
            // A refusal can arrive with a status below 400; it is a business logic error whatever
            // that status is.
            if (!result.toBool())
                return businessLogicError(message, reader.string(QStringLiteral("error_code"), QStringLiteral("unknown_error")));
            const QJsonValue data = body.value(QStringLiteral("data"));
            if (data.isObject())
                return ok(fromJson(data.toObject()), message);
            // "data" that is missing, null or a list still counts as success, but with no record
            // and without calling fromJson.
            return ok(std::nullopt, message);
        } catch (const JsonFormatError &e) {
            // Handlers are tried from top to bottom, so the specific JSON types must stay above
            // the general ones. They also catch what fromJson throws.
            envelope::logDecodingFailure("JSON format error: ", e.message(), e.stackTrace());
            return jsonFormatError(e.message());
        } catch (const JsonTypeError &e) {
            envelope::logDecodingFailure("Type error in fromJson: ", e.message(), e.stackTrace());
            return fromJsonError();
        } catch (const Error &e) {
            envelope::logDecodingFailure("Unhandled API error: ", e.message(), e.stackTrace());
            return unknownError();
        } catch (const std::exception &e) {
            envelope::logDecodingFailure("Unhandled API error: ", QString::fromLocal8Bit(e.what()), QString());
            return unknownError();
        }
    }

    // Turns a request that got no usable reply into a failed response.
    static ApiResponse fromException(const TransportError &failure)
    {
        using Kind = TransportError::Kind;
        // The parameter hides the static failure() in this function, so the results are built
        // through the named factories. Only BadResponse leaves the switch, since it alone may
        // carry a reply worth reading.
        switch (failure.kind()) {
        case Kind::ConnectionTimeout: return connectionTimeout();
        case Kind::SendTimeout: return sendTimeout();
        case Kind::ReceiveTimeout: return receiveTimeout();
        case Kind::ConnectionError: return noNetworkError();
        case Kind::BadCertificate:
        case Kind::Cancelled:
        case Kind::Other: return unknownError();
        case Kind::BadResponse: break;
        }
        if (!failure.reply())
            return serverError(failure.message().isEmpty() ? QStringLiteral("Error occurred") : failure.message(), std::nullopt);
        const HttpReply &reply = *failure.reply();
        // The text is taken from the body first, then from the exception, and last from the fixed
        // wording.
        auto [message, detailCode] = envelope::errorDetails(
            reply, failure.message().isEmpty() ? QStringLiteral("Error occurred") : failure.message());
        // Here the code is absent unless the body names one.
        const std::optional<QString> code =
            detailCode == QStringLiteral("unknown_error") && !envelope::hasErrorCode(reply)
                ? std::nullopt
                : std::optional<QString>(detailCode);
        const int status = reply.status;
        if (status == 401) return unauthorized(message, code);
        if (status == 400) return badRequest(message, code);
        if (status == 404) return notFound(message, code);
        // Status 0, the default of an HttpReply, counts as a server error here. What remains, such
        // as 403 or 302, becomes a general HTTP error.
        if (status >= 500 || status == 0) return serverError(message, code);
        return httpError(message, code);
    }

private:
    // Expects a status of 400 or more, which getResponse() ensures. The exact codes must come
    // before the range test, because 400, 401 and 404 are below 500 too: 404 gives notFound, 422
    // httpError and 503 serverError.
    static ApiResponse fromErrorStatus(int status, const std::pair<QString, QString> &details)
    {
        const auto &[message, code] = details;
        if (status == 401) return unauthorized(message, code);
        if (status == 400) return badRequest(message, code);
        if (status == 404) return notFound(message, code);
        if (status < 500) return httpError(message, code);
        return serverError(message, code);
    }
};

} // namespace pivra
