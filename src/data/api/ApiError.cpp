/*
 * Turns error categories and transport failure kinds into fixed English text, and joins a category
 * name with its message for printing. Both lookups are switches without a default, so a compiler
 * that checks enum coverage can point out an enumerator added without a name. The functions keep
 * no state and need no order of calls.
 */
#include "data/api/ApiError.h"

#include "data/api/Http.h"

namespace pivra {

QString errorTypeName(ErrorType type)
{
    switch (type) {
    case ErrorType::connectTimeout: return QStringLiteral("connectTimeout");
    case ErrorType::sendTimeout: return QStringLiteral("sendTimeout");
    case ErrorType::receiveTimeout: return QStringLiteral("receiveTimeout");
    case ErrorType::noConnection: return QStringLiteral("noConnection");
    case ErrorType::unknownError: return QStringLiteral("unknownError");
    case ErrorType::fromJsonError: return QStringLiteral("fromJsonError");
    case ErrorType::jsonFormatError: return QStringLiteral("jsonFormatError");
    case ErrorType::businessLogicError: return QStringLiteral("businessLogicError");
    case ErrorType::httpError: return QStringLiteral("httpError");
    case ErrorType::response: return QStringLiteral("response");
    case ErrorType::notFound: return QStringLiteral("notFound");
    case ErrorType::badRequest: return QStringLiteral("badRequest");
    case ErrorType::unauthorize: return QStringLiteral("unauthorize");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return QStringLiteral("unknownError");
}

QString ApiError::toString() const
{
    // An absent message reads as empty text, so the result then ends after "message: ". notFound
    // with "No order" gives "ErrorType.notFound", a line break and "message: No order".
    return QStringLiteral("ErrorType.") + errorTypeName(m_type) + QStringLiteral("\nmessage: ") + message();
}

QString TransportError::kindName(Kind kind)
{
    switch (kind) {
    case Kind::ConnectionTimeout: return QStringLiteral("connection timeout");
    case Kind::SendTimeout: return QStringLiteral("send timeout");
    case Kind::ReceiveTimeout: return QStringLiteral("receive timeout");
    case Kind::BadCertificate: return QStringLiteral("bad certificate");
    case Kind::BadResponse: return QStringLiteral("bad response");
    case Kind::Cancelled: return QStringLiteral("cancelled");
    case Kind::ConnectionError: return QStringLiteral("connection error");
    case Kind::Other: return QStringLiteral("other");
    }
    return QStringLiteral("other");
}

} // namespace pivra
