#pragma once

#include "core/Error.h"

#include <QString>

#include <optional>

namespace pivra {

enum class ErrorType {
    connectTimeout,
    sendTimeout,
    receiveTimeout,
    noConnection,
    unknownError,
    fromJsonError,
    jsonFormatError,
    businessLogicError,
    httpError,
    response, // a server error
    notFound,
    badRequest,
    unauthorize,
};

QString errorTypeName(ErrorType type);

// What went wrong with a service call. An exception type, so it can also be thrown.
class ApiError : public Error
{
public:
    ApiError(ErrorType type, std::optional<QString> message)
        : Error(message.value_or(QString()))
        , m_type(type)
        , m_message(std::move(message))
    {
    }

    ErrorType type() const { return m_type; }
    // Empty text when there is no message.
    QString message() const { return m_message.value_or(QString()); }
    bool hasMessage() const { return m_message.has_value(); }

    // "ErrorType.<name>\nmessage: <message>"
    QString toString() const;

private:
    ErrorType m_type;
    std::optional<QString> m_message;
};

} // namespace pivra
