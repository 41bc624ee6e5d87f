#include "app/startup/Initializer.h"

#include "core/Error.h"
#include "core/ErrorScope.h"
#include "core/InMemoryCacheService.h"
#include "core/Logging.h"
#include "core/Registry.h"

#include <QtGlobal>

#include <exception>

namespace pivra {
namespace {

QtMessageHandler previousMessageHandler = nullptr;

// Qt's own errors (QML failures among them) go to the console as Qt prints them, followed by
// where they came from.
void frameworkMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (previousMessageHandler)
        previousMessageHandler(type, context, message);
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        const QString trace = captureStackTrace(2);
        if (previousMessageHandler) {
            const QByteArray line = "Stack: " + trace.toLocal8Bit();
            previousMessageHandler(QtDebugMsg, QMessageLogContext(), QString::fromLocal8Bit(line));
        }
    }
}

} // namespace

int Initializer::init(const std::function<int()> &runApp)
{
    installErrorScope();
    try {
        initCacheService();
        installFrameworkErrorHandler();
        return runApp();
    } catch (...) {
        // Nothing may escape start-up silently; the program still ends normally.
        ErrorScope::report(std::current_exception(), "start-up");
        return 1;
    }
}

void Initializer::installErrorScope()
{
    // The default handler writes the error and its stack to the diagnostic log. A failure that
    // escapes even that (std::terminate) is logged before the process ends.
    std::set_terminate([] {
        if (auto error = std::current_exception())
            ErrorScope::report(error, "terminate");
        std::abort();
    });
}

void Initializer::initCacheService()
{
    ServiceRegistry::instance().put<InMemoryCacheService>(std::make_unique<InMemoryCacheService>());
}

void Initializer::installFrameworkErrorHandler()
{
    previousMessageHandler = qInstallMessageHandler(frameworkMessageHandler);
}

} // namespace pivra
