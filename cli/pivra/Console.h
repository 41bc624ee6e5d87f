#pragma once

#include "core/UserNotifier.h"
#include "data/api/TokenSource.h"

#include <QString>
#include <QUrl>

#include <cstdio>

namespace pivra::cli {

// Notices as lines on standard output ("Title: message").
class ConsoleNotifier : public UserNotifier
{
public:
    void showNotice(const QString &title, const QString &message, Kind kind) override;
    void showSnackbar(const QString &message, const QString &title = {}) override;
    void closeSnackbar() override {}
    void showOverlay(const QString &status) override;
    void dismissOverlay() override {}
};

// Writes one line to standard output at once (a script may be reading it as it goes).
void printLine(const QString &line, FILE *stream = stdout);

// Tokens given to the tool, kept in memory only; renewed once per 401 through the service's
// refresh endpoint, exactly like the application does.
class MemoryTokenSource : public TokenSource
{
public:
    MemoryTokenSource(QUrl apiBaseUrl, QString access, QString refresh);

    QString accessToken() const override { return m_access; }
    QCoro::Task<bool> refreshTokens() override;

private:
    QUrl m_apiBaseUrl;
    QString m_access;
    QString m_refresh;
};

} // namespace pivra::cli
