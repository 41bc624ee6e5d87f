/*
 * Checks the age of cached answers and drops them, keeping values and their storage times in two
 * tables under the same keys.
 */
#include "core/InMemoryCacheService.h"

#include <QStringList>

namespace pivra {

InMemoryCacheService::InMemoryCacheService(std::function<Clock::time_point()> now)
    : m_now(std::move(now))
{
}

bool InMemoryCacheService::isCacheValid(const QString &key) const
{
    if (!m_values.contains(key))
        return false;
    auto stamp = m_stamps.constFind(key);
    if (stamp == m_stamps.cend())
        return false;
    // An age one microsecond over 8 hours is already invalid. The entry itself stays until it is
    // cleared or replaced.
    const auto age = std::chrono::duration_cast<std::chrono::microseconds>(m_now() - *stamp);
    return age <= cacheDuration;
}

void InMemoryCacheService::clearCache(const QString &key)
{
    m_values.remove(key);
    m_stamps.remove(key);
}

void InMemoryCacheService::clearCacheByPrefix(const QString &prefix)
{
    // Keys are gathered first, because removing entries during the walk would invalidate the
    // iterator.
    QStringList keys;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        if (it.key().startsWith(prefix))
            keys << it.key();
    }
    for (const QString &key : keys)
        clearCache(key);
}

void InMemoryCacheService::clearAll()
{
    m_values.clear();
    m_stamps.clear();
}

} // namespace pivra
