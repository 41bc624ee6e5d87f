#pragma once

// The process-wide service registry. Every controller, repository, endpoint provider and
// service is found here by type plus an optional tag.
//
// Lifetimes:
//  - permanent: lives until the registry is cleared at exit;
//  - service (types deriving from pivra::Service): never deleted by the route policy or by
//    remove(); registering the same key again returns the running instance;
//  - otherwise the instance is linked to the route that is current when it is first looked up
//    and deleted (disposal hook first) when that route leaves the navigation stack.
//
// Only used from the UI thread.

#include "core/Error.h"

#include <QObject>
#include <QThread>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <type_traits>
#include <utility>
#include <vector>

namespace pivra {

// Creation and disposal hooks of registered controllers and services.
class Registrable
{
public:
    virtual ~Registrable() = default;
    virtual void onInit() {}
    virtual void onClose() {}
};

// Marker for objects that outlive every screen (the upload queue, the cache, transfers).
class Service : public Registrable
{
};

using RouteId = quint64;
constexpr RouteId NoRoute = 0;

class RegistryError : public Error
{
public:
    using Error::Error;
};

class ServiceRegistry
{
public:
    static ServiceRegistry &instance();

    // Registers an instance. If the key already holds an entry that is not waiting to be
    // replaced, that entry wins: it is returned (built first if it was lazy) and `object` is
    // dropped without its creation hook ever running.
    template<class T>
    T *put(std::unique_ptr<T> object, const QString &tag = {}, bool permanent = false)
    {
        Entry entry = makeEntry(std::move(object));
        entry.permanent = permanent;
        return static_cast<T *>(putEntry(keyOf<T>(tag), std::move(entry)));
    }

    // Registers a factory; nothing is built until the first lookup.
    template<class T>
    void lazyPut(std::function<std::unique_ptr<T>()> factory, const QString &tag = {})
    {
        Entry entry;
        entry.isService = std::is_base_of_v<Service, T>;
        entry.factory = [factory = std::move(factory)]() { return makeEntry(factory()); };
        putLazyEntry(keyOf<T>(tag), std::move(entry));
    }

    // The registered instance; builds a lazy one and runs its creation hook on first lookup.
    // Throws RegistryError for a key that was never registered.
    template<class T>
    T *find(const QString &tag = {})
    {
        return static_cast<T *>(findEntry(keyOf<T>(tag), typeid(T).name()));
    }

    template<class T>
    bool isRegistered(const QString &tag = {}) const
    {
        return contains(keyOf<T>(tag));
    }

    // Deletes the entry (disposal hook first). Refused, returning false, for permanent
    // instances and services, and for keys that are not registered.
    template<class T>
    bool remove(const QString &tag = {})
    {
        return removeEntry(keyOf<T>(tag));
    }

    // The accessor pattern behind the static `X::to()` functions: the registered X, or a new
    // one built by `make`, registered (not permanent) and returned.
    template<class T, class Make>
    T *findOrPut(Make &&make, const QString &tag = {})
    {
        if (isRegistered<T>(tag))
            return find<T>(tag);
        return put<T>(std::forward<Make>(make)(), tag);
    }

    // --- called by the navigator ---
    void setCurrentRoute(RouteId route) { m_currentRoute = route; }
    RouteId currentRoute() const { return m_currentRoute; }
    // The routes about to leave in the current navigation step: their entries may be replaced
    // by registrations of the route that is opening.
    void markRoutesLeaving(const std::vector<RouteId> &routes);
    // Deletes every non-permanent, non-service instance linked to the route.
    void disposeRoute(RouteId route);

    // Disposes everything, services and permanent instances included, newest first. Called once
    // when the application shuts down, while the event loop objects still exist.
    void clear();

    // How many entries exist (diagnostics and tests).
    int size() const { return int(m_entries.size()); }

private:
    using Key = std::pair<std::type_index, QString>;

    struct Entry
    {
        std::shared_ptr<void> object;
        Registrable *hooks = nullptr;
        QObject *qobject = nullptr;
        std::function<Entry()> factory;
        bool permanent = false;
        bool isService = false;
        bool started = false;
        bool waitingToBeReplaced = false;
        RouteId route = NoRoute;
        quint64 order = 0;
    };

    template<class T>
    static Key keyOf(const QString &tag)
    {
        return {std::type_index(typeid(T)), tag};
    }

    template<class T>
    static Entry makeEntry(std::unique_ptr<T> object)
    {
        Entry entry;
        T *raw = object.release();
        if constexpr (std::is_base_of_v<Registrable, T>)
            entry.hooks = raw;
        if constexpr (std::is_base_of_v<QObject, T>)
            entry.qobject = raw;
        entry.isService = std::is_base_of_v<Service, T>;
        entry.object = std::shared_ptr<void>(static_cast<void *>(raw), [raw](void *) {
            if constexpr (std::is_base_of_v<QObject, T>) {
                // Screens may still hold the object until their own teardown finishes.
                if (raw->thread() && raw->thread()->eventDispatcher())
                    raw->deleteLater();
                else
                    delete raw;
            } else {
                delete raw;
            }
        });
        return entry;
    }

    void *putEntry(const Key &key, Entry entry);
    void putLazyEntry(const Key &key, Entry entry);
    void *findEntry(const Key &key, const char *typeName);
    bool contains(const Key &key) const;
    bool removeEntry(const Key &key);
    void start(Entry &entry);
    static void dispose(Entry &entry);

    std::map<Key, Entry> m_entries;
    std::vector<Entry> m_retired; // replaced entries that still wait for their route to go
    RouteId m_currentRoute = NoRoute;
    quint64 m_nextOrder = 1;
};

} // namespace pivra
