#pragma once

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;
class QJSEngine;

namespace pivra {

// Lets a screen turn the window's close request into something of its own (the full-screen
// viewer closes itself instead of the application). The root window asks interceptClose()
// when it is about to close; the most recently installed handler whose owner still exists
// runs, and the close is refused. Without handlers the window closes normally.
class WindowCloseGuard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static WindowCloseGuard *instance();
    static WindowCloseGuard *create(QQmlEngine *, QJSEngine *);

    // Installs `handler` for `owner`; it goes when the owner is destroyed or uninstalls it.
    void install(QObject *owner, std::function<void()> handler);
    // From QML: a function to call instead of closing the window.
    Q_INVOKABLE void install(QObject *owner, const QJSValue &handler);
    Q_INVOKABLE void uninstall(QObject *owner);

    // True when a handler took the request (the window must stay open).
    Q_INVOKABLE bool interceptClose();
    // True while a handler whose owner still exists is installed.
    bool active() const;

private:
    WindowCloseGuard() = default;

    struct Handler
    {
        QPointer<QObject> owner;
        std::function<void()> run;
    };
    QList<Handler> m_handlers;
};

} // namespace pivra
