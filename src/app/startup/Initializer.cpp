#include "app/startup/Initializer.h"

#include "core/Error.h"
#include "core/ErrorScope.h"
#include "core/InMemoryCacheService.h"
#include "core/Logging.h"
#include "core/Registry.h"

#include "data/auth/KeychainBackend.h"
#include "data/auth/Storage.h"
#include "data/auth/TokenStorage.h"
#include "services/uploads/UploadSpeedLimit.h"

#include <QEventLoop>
#include <QSettings>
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

// Reads the stored sign-in, then ends the start-up's wait. The store never throws and gives
// up on a keychain that does not answer, so the wait always ends.
QCoro::Task<> loadStorage(Storage *storage, bool *loaded, QEventLoop *loop)
{
    try {
        co_await storage->load(TokenStorage::keys());
    } catch (...) {
        ErrorScope::report(std::current_exception(), "opening the key-value store");
    }
    *loaded = true;
    loop->quit();
}

} // namespace

int Initializer::init(const std::function<int()> &runApp)
{
    installErrorScope();
    try {
        initStorage();
        initCacheService();
        // The studio's upload speed limit holds from the first upload on.
        UploadSpeedLimit::apply(UploadSpeedLimit::stored());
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

void Initializer::initStorage()
{
    // The stored sign-in is read before the first screen. The keychain gets a few seconds per
    // key; a missing, locked or silent keychain leaves the program with a memory-only store.
    auto *storage = ServiceRegistry::instance().put<Storage>(
        std::make_unique<Storage>(std::make_unique<KeychainBackend>()), {}, true);
    // A sign-out that could not reach the keychain is remembered here and finished first.
    storage->setPendingRemovalsFile(std::make_unique<QSettings>());
    bool loaded = false;
    QEventLoop loop;
    loadStorage(storage, &loaded, &loop);
    if (!loaded)
        loop.exec();
    if (storage->isPersistent())
        qCDebug(lcStorage) << "key-value store opened in the keychain";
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
