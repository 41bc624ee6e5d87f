#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace pivra {

class Storage;

// The two sign-in tokens and the time of their last renewal, kept in the application's
// key-value store. Holds no state of its own.
class TokenStorage
{
public:
    static constexpr const char *accessTokenKey = "key_access_token";
    static constexpr const char *refreshTokenKey = "key_refresh_token";
    static constexpr const char *lastRefreshKey = "key_last_refresh";

    // The store is looked up when null.
    explicit TokenStorage(Storage *storage = nullptr);

    // The keys to read at start-up.
    static QStringList keys();

    // Both tokens and "now" (local time, ISO-8601 without zone, with fractional seconds).
    QCoro::Task<> saveTokens(QString access, QString refresh);
    // Gone from memory at once; true when the protected store no longer holds them either
    // (otherwise the next start ignores and removes them).
    QCoro::Task<bool> clearTokens();

    // The stored text, or empty text.
    QString getAccessToken() const;
    QString getRefreshToken() const;
    // The time of the last saveTokens, if one is stored.
    std::optional<QDateTime> lastRefresh() const;

private:
    Storage *storage() const;
    Storage *m_storage;
};

} // namespace pivra
