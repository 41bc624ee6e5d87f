#pragma once

#include "core/Registry.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <typeindex>

namespace pivra {

// Successful service answers that change rarely, kept for 8 hours. Values are shared, never
// copied: every reader of a key gets the object that the first caller received.
class InMemoryCacheService : public Service
{
public:
    using Clock = std::chrono::system_clock;
    static constexpr std::chrono::microseconds cacheDuration = std::chrono::hours(8);

    // The clock is injectable so the 8-hour boundary can be checked without waiting.
    explicit InMemoryCacheService(std::function<Clock::time_point()> now = &Clock::now);

    template<class T>
    void setCache(const QString &key, std::shared_ptr<const T> value)
    {
        m_values.insert(key, Stored{std::move(value), std::type_index(typeid(T))});
        m_stamps.insert(key, m_now());
    }

    // The stored value whatever its age, or null when absent (or stored as another type).
    template<class T>
    std::shared_ptr<const T> getCache(const QString &key) const
    {
        auto it = m_values.constFind(key);
        if (it == m_values.cend() || it->type != std::type_index(typeid(T)))
            return nullptr;
        return std::static_pointer_cast<const T>(it->value);
    }

    // Present, and stored at most 8 hours ago (exactly 8 hours is still valid).
    bool isCacheValid(const QString &key) const;
    void clearCache(const QString &key);
    void clearCacheByPrefix(const QString &prefix);
    // Drops everything (a different user signs in).
    void clearAll();

private:
    struct Stored
    {
        std::shared_ptr<const void> value;
        std::type_index type = std::type_index(typeid(void));
    };

    std::function<Clock::time_point()> m_now;
    QHash<QString, Stored> m_values;
    QHash<QString, Clock::time_point> m_stamps;
};

} // namespace pivra
