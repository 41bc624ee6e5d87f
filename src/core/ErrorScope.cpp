/*
 * Turns an exception of any type into a text and a trace, counts it and passes both to one
 * replaceable handler.
 */
#include "core/ErrorScope.h"

#include "core/Error.h"
#include "core/Logging.h"

namespace pivra {
namespace {

void logError(const QString &text, const QString &stackTrace)
{
    qCWarning(lcApp).noquote() << "Unhandled error:" << text;
    qCWarning(lcApp).noquote() << "Stack:" << stackTrace;
}

// Created on first use, so a report made during static initialisation still finds the logging
// handler.
ErrorScope::Handler &handler()
{
    static ErrorScope::Handler current = logError;
    return current;
}

int &counter()
{
    static int count = 0;
    return count;
}

} // namespace

void ErrorScope::report(std::exception_ptr error, const char *where)
{
    QString text;
    QString trace;
    try {
        // Rethrowing recovers the type; the pointer must not be null. Error has to be caught
        // before std::exception, its base, or its recorded trace would be lost.
        std::rethrow_exception(error);
    } catch (const Error &e) {
        text = e.message();
        trace = e.stackTrace();
    } catch (const std::exception &e) {
        text = QString::fromLocal8Bit(e.what());
        trace = QStringLiteral("(thrown without a stack trace)");
    } catch (...) {
        text = QStringLiteral("unknown error");
        trace = QStringLiteral("(thrown without a stack trace)");
    }
    if (where)
        text = QStringLiteral("%1: %2").arg(QString::fromLatin1(where), text);
    // Counted first, so a handler that reads reportedCount() sees this error included.
    ++counter();
    if (handler())
        handler()(text, trace);
}

ErrorScope::Handler ErrorScope::setHandler(Handler newHandler)
{
    Handler previous = std::move(handler());
    // An empty handler brings back logging.
    handler() = newHandler ? std::move(newHandler) : Handler(logError);
    return previous;
}

int ErrorScope::reportedCount()
{
    return counter();
}

} // namespace pivra
