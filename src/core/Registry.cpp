/*
 * Keeps one object or unbuilt factory per key and ties it to a route, so that it goes when the
 * route does. findEntry builds and starts entries on first use; disposeRoute tears them down,
 * leaving out permanent entries and services. When one screen replaces another, markRoutesLeaving
 * has to run before the new one registers. The new entries then push the old ones of the same key
 * into m_retired, where they live until their own route is disposed.
 */
#include "core/Registry.h"

#include "core/Logging.h"

#include <algorithm>

namespace pivra {

ServiceRegistry &ServiceRegistry::instance()
{
    static ServiceRegistry registry;
    return registry;
}

// A duplicate key keeps the existing object, and the caller receives that one instead of its own.
void *ServiceRegistry::putEntry(const Key &key, Entry entry)
{
    auto existing = m_entries.find(key);
    if (existing != m_entries.end()) {
        if (!existing->second.waitingToBeReplaced) {
            dispose(entry); // never started: drops the object without running its hooks
            return findEntry(key, key.first.name());
        }
        // The old instance goes with its route; the new one takes the key now.
        m_retired.push_back(std::move(existing->second));
        m_entries.erase(existing);
    }
    entry.order = m_nextOrder++;
    entry.route = m_currentRoute;
    m_entries.emplace(key, std::move(entry));
    // Starting comes after the insertion, so onInit can already look up its own key.
    return findEntry(key, key.first.name());
}

void ServiceRegistry::putLazyEntry(const Key &key, Entry entry)
{
    auto existing = m_entries.find(key);
    if (existing != m_entries.end()) {
        if (!existing->second.waitingToBeReplaced)
            return;
        m_retired.push_back(std::move(existing->second));
        m_entries.erase(existing);
    }
    entry.order = m_nextOrder++;
    entry.route = m_currentRoute; // an unbuilt factory goes with the route that registered it
    m_entries.emplace(key, std::move(entry));
}

void *ServiceRegistry::findEntry(const Key &key, const char *typeName)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        throw RegistryError(QStringLiteral("%1%2 is not registered")
                                .arg(QString::fromLatin1(typeName),
                                     key.second.isEmpty() ? QString()
                                                          : QStringLiteral(" (tag \"%1\")").arg(key.second)));
    }
    Entry &entry = it->second;
    if (!entry.object) {
        // The factory runs once. Its result replaces the whole entry, so permanence and order from
        // the registration are carried over by hand.
        auto factory = std::move(entry.factory);
        Entry built = factory();
        built.permanent = entry.permanent;
        built.order = entry.order;
        entry = std::move(built);
    }
    if (!entry.started) {
        // Set before onInit, so a lookup of the same key from inside the hook does not start the
        // object again. The route is that of the first use: a factory registered on route 1 but
        // first needed on route 2 goes with route 2.
        entry.started = true;
        entry.route = (entry.permanent || entry.isService) ? NoRoute : m_currentRoute;
        void *object = entry.object.get();
        if (entry.hooks)
            entry.hooks->onInit(); // may register or look up other entries
        return object;
    }
    return entry.object.get();
}

bool ServiceRegistry::contains(const Key &key) const
{
    return m_entries.find(key) != m_entries.end();
}

bool ServiceRegistry::removeEntry(const Key &key)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return false;
    if (it->second.permanent || it->second.isService) {
        qCDebug(lcRegistry) << "refused to delete" << key.first.name() << key.second;
        return false;
    }
    Entry entry = std::move(it->second);
    // Taken out of the map before disposal, so onClose can no longer find the closing object by
    // its key.
    m_entries.erase(it);
    dispose(entry);
    return true;
}

// Only sets a flag. A marked entry still answers lookups until its key is registered again or its
// route is disposed.
void ServiceRegistry::markRoutesLeaving(const std::vector<RouteId> &routes)
{
    for (auto &[key, entry] : m_entries) {
        if (entry.permanent || entry.isService || entry.route == NoRoute)
            continue;
        if (std::find(routes.begin(), routes.end(), entry.route) != routes.end())
            entry.waitingToBeReplaced = true;
    }
}

void ServiceRegistry::disposeRoute(RouteId route)
{
    if (route == NoRoute)
        return;
    // Entries are moved out first and disposed after both loops, because an onClose that calls the
    // registry could otherwise change the containers being walked.
    std::vector<Entry> leaving;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        Entry &entry = it->second;
        if (!entry.permanent && !entry.isService && entry.route == route) {
            leaving.push_back(std::move(entry));
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_retired.begin(); it != m_retired.end();) {
        if (it->route == route) {
            leaving.push_back(std::move(*it));
            it = m_retired.erase(it);
        } else {
            ++it;
        }
    }
    // Newest first, so a controller is disposed before the collaborators it was built over.
    std::sort(leaving.begin(), leaving.end(),
              [](const Entry &a, const Entry &b) { return a.order > b.order; });
    for (Entry &entry : leaving)
        dispose(entry);
}

// Unlike disposeRoute, this also disposes permanent entries and services, again newest first.
void ServiceRegistry::clear()
{
    std::vector<Entry> all;
    for (auto &[key, entry] : m_entries)
        all.push_back(std::move(entry));
    m_entries.clear();
    for (Entry &entry : m_retired)
        all.push_back(std::move(entry));
    m_retired.clear();
    std::sort(all.begin(), all.end(), [](const Entry &a, const Entry &b) { return a.order > b.order; });
    for (Entry &entry : all)
        dispose(entry);
}

// Hooks run only for started entries, so an unused factory or a rejected duplicate goes without
// onClose. The object is released last, once its hook has finished.
void ServiceRegistry::dispose(Entry &entry)
{
    if (entry.started && entry.hooks)
        entry.hooks->onClose();
    entry.hooks = nullptr;
    entry.qobject = nullptr;
    entry.object.reset();
}

} // namespace pivra
