/*
 * Keeps the route stack and the service registry's current route in step, and reports each change
 * through signals. A page is opened by finding its definition, making an entry with a fresh id,
 * running its binding and property builder under that id, and then stacking and announcing it.
 * Removal runs the other way: the entry leaves the stack, the signals go out, and only then are
 * the controllers linked to its id disposed, so directly connected slots run before that disposal.
 */
#include "app/navigation/Navigator.h"

#include "app/navigation/AppNavigatorObserver.h"
#include "core/Logging.h"

#include <QJSEngine>
#include <QQmlEngine>

#include <vector>

namespace pivra {

Navigator::Navigator(QObject *parent)
    : QObject(parent)
{
}

Navigator *Navigator::instance()
{
    static Navigator *navigator = new Navigator; // lives as long as the process
    return navigator;
}

Navigator *Navigator::create(QQmlEngine *, QJSEngine *)
{
    Navigator *navigator = instance();
    QJSEngine::setObjectOwnership(navigator, QJSEngine::CppOwnership);
    return navigator;
}

void Navigator::setRoutes(QList<RouteDefinition> routes)
{
    m_routes = std::move(routes);
}

// The first definition with the name wins. The pointer refers into m_routes, so it must not be
// used after setRoutes() has replaced the table; the opening methods hold it until their page
// signal is emitted.
const RouteDefinition *Navigator::definition(const QString &name) const
{
    for (const RouteDefinition &route : m_routes) {
        if (route.name == name)
            return &route;
    }
    return nullptr;
}

RouteEntry Navigator::makeEntry(const QString &name, const QVariant &argument,
                                const QVariantMap &parameters, RouteKind kind)
{
    RouteEntry entry;
    // Ids count up from 1 and are not reused when a route closes, so a late closeDialog() with an
    // old id cannot hit a newer dialog.
    entry.id = m_nextId++;
    entry.name = name;
    entry.argument = argument;
    entry.parameters = parameters;
    entry.kind = kind;
    return entry;
}

QVariantMap Navigator::openRoute(const RouteDefinition &route, const RouteEntry &entry)
{
    // The id becomes current before the binding runs, so that controllers registered there are
    // linked to the new route. The entry is not on the stack yet: a binding that calls
    // currentRoute() does not see its own name.
    ServiceRegistry::instance().setCurrentRoute(entry.id);
    if (route.binding)
        route.binding(entry);
    QVariantMap properties;
    if (route.screenProperties)
        properties = route.screenProperties(entry);
    return properties;
}

bool Navigator::toNamed(const QString &name, const QVariant &argument, const QVariantMap &parameters)
{
    const RouteDefinition *route = definition(name);
    if (!route) {
        qCWarning(lcNav) << "no route named" << name;
        return false;
    }
    // Read before the append, after which currentRoute() would return the new name.
    const QString previous = currentRoute();
    const RouteEntry entry = makeEntry(name, argument, parameters, RouteKind::Page);
    const QVariantMap properties = openRoute(*route, entry);
    m_stack.append(entry);
    AppNavigatorObserver::didPush(name, previous);
    Q_EMIT pagePushed(entry.id, route->screen, properties);
    Q_EMIT stackChanged();
    return true;
}

bool Navigator::offNamed(const QString &name, const QVariant &argument, const QVariantMap &parameters)
{
    const RouteDefinition *route = definition(name);
    if (!route) {
        qCWarning(lcNav) << "no route named" << name;
        return false;
    }
    // The top page and any dialogs above it leave.
    QList<RouteEntry> leaving;
    // Collects the entries in stack order, bottom first. With A, B, d1, d2, where the d's are
    // dialogs, leaving becomes B, d1, d2 and the stack ends as A. The loop stops with the page
    // still stacked, and the step after it removes that page; if there was no page, the stack is
    // already empty there.
    while (!m_stack.isEmpty()) {
        const RouteEntry top = m_stack.last();
        leaving.prepend(top);
        if (top.kind == RouteKind::Page)
            break;
        m_stack.removeLast();
    }
    if (!m_stack.isEmpty())
        m_stack.removeLast();

    std::vector<RouteId> leavingIds;
    for (const RouteEntry &e : leaving)
        leavingIds.push_back(e.id);
    // The registry learns which routes are leaving before the new binding runs, but their
    // controllers are disposed only after the page has been replaced.
    ServiceRegistry::instance().markRoutesLeaving(leavingIds);

    const QString previous = leaving.isEmpty() ? QString() : leaving.last().name;
    const RouteEntry entry = makeEntry(name, argument, parameters, RouteKind::Page);
    const QVariantMap properties = openRoute(*route, entry);
    m_stack.append(entry);
    AppNavigatorObserver::didPush(name, previous);
    // Only dialogs are announced one by one; the page among the leaving entries is covered by
    // pageReplaced.
    for (const RouteEntry &e : leaving) {
        if (e.kind != RouteKind::Page)
            Q_EMIT dialogClosed(e.id);
    }
    Q_EMIT pageReplaced(entry.id, route->screen, properties, false);
    removeEntries(leaving, false);
    Q_EMIT stackChanged();
    return true;
}

bool Navigator::offAllNamed(const QString &name, const QVariant &argument, const QVariantMap &parameters)
{
    const RouteDefinition *route = definition(name);
    if (!route) {
        qCWarning(lcNav) << "no route named" << name;
        return false;
    }
    // The copy keeps the old entries for the signals and disposal below. An empty stack is fine:
    // nothing leaves, and the previous name is empty.
    const QList<RouteEntry> leaving = m_stack;
    m_stack.clear();
    std::vector<RouteId> leavingIds;
    for (const RouteEntry &e : leaving)
        leavingIds.push_back(e.id);
    ServiceRegistry::instance().markRoutesLeaving(leavingIds);

    const QString previous = leaving.isEmpty() ? QString() : leaving.last().name;
    const RouteEntry entry = makeEntry(name, argument, parameters, RouteKind::Page);
    const QVariantMap properties = openRoute(*route, entry);
    m_stack.append(entry);
    AppNavigatorObserver::didPush(name, previous);
    for (const RouteEntry &e : leaving) {
        if (e.kind != RouteKind::Page)
            Q_EMIT dialogClosed(e.id);
    }
    Q_EMIT pageReplaced(entry.id, route->screen, properties, true);
    removeEntries(leaving, false);
    Q_EMIT stackChanged();
    return true;
}

bool Navigator::back()
{
    if (m_stack.isEmpty())
        return false;
    const RouteEntry top = m_stack.last();
    if (top.kind != RouteKind::Page) {
        closeDialog(top.id);
        return true;
    }
    // Only pages count here, since a dialog on top was handled above. A alone gives 1 and stays;
    // A, B gives 2, so B may leave.
    int pages = 0;
    for (const RouteEntry &e : std::as_const(m_stack))
        pages += e.kind == RouteKind::Page ? 1 : 0;
    if (pages <= 1)
        return false;
    m_stack.removeLast();
    // The page beneath becomes current before any signal goes out, so controllers registered by a
    // directly connected slot are not linked to the route being removed.
    restoreCurrentRoute();
    AppNavigatorObserver::didPop(top.name, currentRoute());
    Q_EMIT pagePopped(top.id);
    removeEntries({top}, true);
    Q_EMIT stackChanged();
    return true;
}

bool Navigator::userBack()
{
    const auto page = topPage();
    const auto current = top();
    // The refusal holds only while the page itself is on top; a dialog above a refusing page still
    // closes through back().
    if (page && current && current->kind == RouteKind::Page) {
        const RouteDefinition *route = definition(page->name);
        if (route && route->refusesUserBack) {
            Q_EMIT userBackRefused(page->name);
            return false;
        }
    }
    return back();
}

// Everything above the topmost page is a dialog, so the loop ends at that page. top() is read
// again on each turn because closeDialog() shortens the stack.
bool Navigator::interceptWindowClose()
{
    const auto page = topPage();
    const RouteDefinition *route = page ? definition(page->name) : nullptr;
    if (!route || !route->closesBeforeWindow)
        return false;
    // Dialogs above the page go first, then the page itself.
    while (top() && top()->id != page->id)
        closeDialog(top()->id);
    // The last page cannot leave: then the window closes after all.
    return back();
}

// Unlike a page, the dialog is stacked before its properties are built, so makeProperties already
// sees it through currentRoute() and contains(). An empty makeProperties gives an empty map.
RouteId Navigator::openDialog(const QString &name, const QUrl &component,
                              const std::function<QVariantMap(RouteId)> &makeProperties,
                              RouteKind kind)
{
    const QString previous = currentRoute();
    const RouteEntry entry = makeEntry(name, {}, {}, kind);
    m_stack.append(entry);
    ServiceRegistry::instance().setCurrentRoute(entry.id);
    const QVariantMap properties = makeProperties ? makeProperties(entry.id) : QVariantMap();
    AppNavigatorObserver::didPush(name, previous);
    Q_EMIT dialogOpened(entry.id, component, properties, int(kind));
    Q_EMIT stackChanged();
    return entry.id;
}

// Searches by id, so a dialog below others can close alone: closing d1 in A, d1, d2 leaves A, d2
// with d2 current. The id of a page is ignored.
void Navigator::closeDialog(RouteId id)
{
    for (qsizetype i = m_stack.size() - 1; i >= 0; --i) {
        const RouteEntry entry = m_stack.at(i);
        if (entry.id != id)
            continue;
        if (entry.kind == RouteKind::Page)
            return;
        m_stack.removeAt(i);
        restoreCurrentRoute();
        AppNavigatorObserver::didPop(entry.name, currentRoute());
        Q_EMIT dialogClosed(entry.id);
        removeEntries({entry}, true);
        Q_EMIT stackChanged();
        return;
    }
}

QString Navigator::currentRoute() const
{
    return m_stack.isEmpty() ? QString() : m_stack.last().name;
}

QStringList Navigator::routeNames() const
{
    QStringList names;
    for (const RouteEntry &entry : m_stack)
        names << entry.name;
    return names;
}

std::optional<RouteEntry> Navigator::top() const
{
    if (m_stack.isEmpty())
        return std::nullopt;
    return m_stack.last();
}

// Returns a copy, which stays valid when the stack changes, or nothing when no page is open.
std::optional<RouteEntry> Navigator::topPage() const
{
    for (qsizetype i = m_stack.size() - 1; i >= 0; --i) {
        if (m_stack.at(i).kind == RouteKind::Page)
            return m_stack.at(i);
    }
    return std::nullopt;
}

bool Navigator::contains(RouteId id) const
{
    for (const RouteEntry &entry : m_stack) {
        if (entry.id == id)
            return true;
    }
    return false;
}

// Has to follow the removal from m_stack, because it takes whatever is last there, or NoRoute when
// the stack is empty.
void Navigator::restoreCurrentRoute()
{
    ServiceRegistry::instance().setCurrentRoute(m_stack.isEmpty() ? NoRoute : m_stack.last().id);
}

// Expects the entries in stack order, bottom first: B, d1, d2 is disposed as d2, d1, B. The flag
// the callers pass has no effect here.
void Navigator::removeEntries(const QList<RouteEntry> &removed, bool)
{
    // Newest first: a dialog's controllers go before the page beneath it.
    for (qsizetype i = removed.size() - 1; i >= 0; --i)
        ServiceRegistry::instance().disposeRoute(removed.at(i).id);
}

} // namespace pivra
