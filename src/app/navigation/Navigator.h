#pragma once

#include "app/navigation/Route.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace pivra {

// Owns the stack of named routes. QML's StackView mirrors it through the page signals; dialogs
// and sheets are routes too and are mirrored by the root window's dialog layer. Opening a route
// runs its binding before its screen is built; removing a route deletes the controllers linked
// to it in the service registry.
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY stackChanged)
    Q_PROPERTY(QStringList routeNames READ routeNames NOTIFY stackChanged)

public:
    static Navigator *instance();
    static Navigator *create(QQmlEngine *, QJSEngine *);

    void setRoutes(QList<RouteDefinition> routes);
    const RouteDefinition *definition(const QString &name) const;

    // Push.
    Q_INVOKABLE bool toNamed(const QString &name, const QVariant &argument = {},
                             const QVariantMap &parameters = {});
    // Replace the top page.
    Q_INVOKABLE bool offNamed(const QString &name, const QVariant &argument = {},
                              const QVariantMap &parameters = {});
    // Clear the whole stack (dialogs included) and open.
    Q_INVOKABLE bool offAllNamed(const QString &name, const QVariant &argument = {},
                                 const QVariantMap &parameters = {});
    // Removes the top route (a dialog first, if one is open). False when only one page is left.
    Q_INVOKABLE bool back();
    // The window's own back action: like back(), unless the top page refuses it.
    Q_INVOKABLE bool userBack();
    // The window is asked to close. When the top page closes before the window, it leaves (with
    // any dialog above it) and the answer is true: the window stays open.
    Q_INVOKABLE bool interceptWindowClose();

    // Dialogs and sheets: `component` is the QML file that draws the content. `properties` runs
    // with the dialog's route current, so controllers it registers are linked to the dialog.
    RouteId openDialog(const QString &name, const QUrl &component,
                       const std::function<QVariantMap(RouteId)> &properties,
                       RouteKind kind = RouteKind::Dialog);
    // Closes that dialog (and is a no-op for one that is gone already).
    void closeDialog(RouteId id);

    QString currentRoute() const;
    QStringList routeNames() const;
    std::optional<RouteEntry> top() const;
    std::optional<RouteEntry> topPage() const;
    const QList<RouteEntry> &stack() const { return m_stack; }
    bool contains(RouteId id) const;

Q_SIGNALS:
    void stackChanged();
    // Mirror signals for the root window.
    void pagePushed(quint64 id, const QUrl &screen, const QVariantMap &properties);
    void pageReplaced(quint64 id, const QUrl &screen, const QVariantMap &properties, bool replaceAll);
    void pagePopped(quint64 id);
    void dialogOpened(quint64 id, const QUrl &component, const QVariantMap &properties, int kind);
    void dialogClosed(quint64 id);
    // The window's back action was refused by the page on top (its screen may react).
    void userBackRefused(const QString &route);

private:
    explicit Navigator(QObject *parent = nullptr);
    RouteEntry makeEntry(const QString &name, const QVariant &argument,
                         const QVariantMap &parameters, RouteKind kind);
    QVariantMap openRoute(const RouteDefinition &route, const RouteEntry &entry);
    void removeEntries(const QList<RouteEntry> &removed, bool popped);
    void restoreCurrentRoute();

    QList<RouteDefinition> m_routes;
    QList<RouteEntry> m_stack;
    RouteId m_nextId = 1;
};

} // namespace pivra
