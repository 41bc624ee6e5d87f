/*
 * Maps the sign-in tokens and their renewal time onto three text entries of a Storage, which does
 * the caching, queueing and persisting. Reads are answered from its memory, so entries of an
 * earlier run appear only after its load() has been given keys().
 */
#include "data/auth/TokenStorage.h"

#include "data/auth/Storage.h"

namespace pivra {

TokenStorage::TokenStorage(Storage *storage)
    : m_storage(storage)
{}

Storage *TokenStorage::storage() const
{
    // Looked up on each call and not cached, so a null pointer keeps following the registry.
    return m_storage ? m_storage : Storage::to();
}

QStringList TokenStorage::keys()
{
    return {QString::fromLatin1(accessTokenKey), QString::fromLatin1(refreshTokenKey),
            QString::fromLatin1(lastRefreshKey)};
}

QCoro::Task<> TokenStorage::saveTokens(QString access, QString refresh)
{
    const QString now =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    QList<std::pair<QString, std::optional<QString>>> values;
    // The time goes last: storing stops at the first failure, so a new time is not stored without
    // its tokens.
    values.append({QString::fromLatin1(accessTokenKey), std::move(access)});
    values.append({QString::fromLatin1(refreshTokenKey), std::move(refresh)});
    values.append({QString::fromLatin1(lastRefreshKey), now});
    co_await storage()->saveValuesForce(std::move(values));
}

QCoro::Task<bool> TokenStorage::clearTokens()
{
    const bool removed = co_await storage()->removeValues(keys());
    co_return removed;
}

QString TokenStorage::getAccessToken() const
{
    return storage()->getValue(QString::fromLatin1(accessTokenKey)).value_or(QString());
}

QString TokenStorage::getRefreshToken() const
{
    return storage()->getValue(QString::fromLatin1(refreshTokenKey)).value_or(QString());
}

std::optional<QDateTime> TokenStorage::lastRefresh() const
{
    const auto text = storage()->getValue(QString::fromLatin1(lastRefreshKey));
    if (!text)
        return std::nullopt;
    // The saved text has no zone, so Qt reads it back as local time, matching how it was written.
    // Text that does not parse counts as no time.
    const QDateTime stamp = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!stamp.isValid())
        return std::nullopt;
    return stamp;
}

} // namespace pivra
