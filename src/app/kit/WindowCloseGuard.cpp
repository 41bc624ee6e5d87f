/*
 * Keeps a process-wide list of close handlers, each held with a QPointer to its owner. The QML
 * overload of install wraps its function and passes it to the C++ one, so both kinds share one
 * order. interceptClose() runs only the newest live handler and leaves it installed, so later
 * close requests reach it again until its owner uninstalls it or dies.
 */
#include "app/kit/WindowCloseGuard.h"

#include "core/Logging.h"

#include <QJSEngine>

#include <algorithm>

namespace pivra {

WindowCloseGuard *WindowCloseGuard::instance()
{
    static auto *guard = new WindowCloseGuard(); // lives as long as the process
    return guard;
}

WindowCloseGuard *WindowCloseGuard::create(QQmlEngine *, QJSEngine *)
{
    WindowCloseGuard *guard = instance();
    QJSEngine::setObjectOwnership(guard, QJSEngine::CppOwnership);
    return guard;
}

void WindowCloseGuard::install(QObject *owner, std::function<void()> handler)
{
    if (!owner || !handler)
        return;
    // An owner holds at most one entry, and installing again moves it to the end: A, B, then A
    // again leaves B, A, so A answers next.
    uninstall(owner);
    m_handlers.append({owner, std::move(handler)});
}

void WindowCloseGuard::install(QObject *owner, const QJSValue &handler)
{
    if (!handler.isCallable()) {
        qCWarning(lcUi) << "a window close handler must be a function";
        return;
    }
    install(owner, [handler]() mutable {
        const QJSValue result = handler.call();
        if (result.isError())
            qCWarning(lcUi).noquote() << "window close handler failed:" << result.toString();
    });
}

void WindowCloseGuard::uninstall(QObject *owner)
{
    // Entries whose owner was destroyed go in the same pass.
    m_handlers.removeIf([owner](const Handler &h) { return !h.owner || h.owner == owner; });
}

bool WindowCloseGuard::interceptClose()
{
    // Handlers whose owners are gone are dropped first.
    m_handlers.removeIf([](const Handler &h) { return !h.owner; });
    if (m_handlers.isEmpty())
        return false;
    // A copy: the handler usually uninstalls itself while it runs.
    const std::function<void()> run = m_handlers.last().run;
    run();
    return true;
}

bool WindowCloseGuard::active() const
{
    return std::any_of(m_handlers.cbegin(), m_handlers.cend(),
                       [](const Handler &h) { return !h.owner.isNull(); });
}

} // namespace pivra
