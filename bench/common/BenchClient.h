#pragma once

// The client side pieces the service benchmarks share: a notifier that only keeps the last
// notice, and the tokens of the benchmark's sign-in (never renewed).

#include "core/UserNotifier.h"
#include "data/api/TokenSource.h"

#include <QString>

namespace pivra::bench {

class QuietNotifier : public UserNotifier
{
public:
    void showNotice(const QString &title, const QString &message, Kind) override
    {
        last = title + QStringLiteral(": ") + message;
    }
    void showSnackbar(const QString &message, const QString &title) override
    {
        last = title + QStringLiteral(": ") + message;
    }
    void closeSnackbar() override {}
    void showOverlay(const QString &) override {}
    void dismissOverlay() override {}

    QString last;
};

class FixedTokens : public TokenSource
{
public:
    QString access;
    QString accessToken() const override { return access; }
    QCoro::Task<bool> refreshTokens() override { co_return false; }
};

} // namespace pivra::bench
