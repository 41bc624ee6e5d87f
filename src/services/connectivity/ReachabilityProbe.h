#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>

namespace pivra {

struct ProbeResult
{
    bool reachable = false;
    QString failure; // why not, for the log
};

// Asks a public, always-available web address whether the internet can actually be reached:
// a GET with a fresh plain client (no credentials), up to 5 redirects, a 5-second limit. Only
// a final status of 200 to 299 counts as reachable.
class ReachabilityProbe
{
public:
    static constexpr int maxRedirects = 5;
    static constexpr std::chrono::milliseconds defaultTimeout = std::chrono::seconds(5);

    explicit ReachabilityProbe(QUrl url, std::chrono::milliseconds timeout = defaultTimeout);

    QCoro::Task<ProbeResult> probe();

private:
    QUrl m_url;
    std::chrono::milliseconds m_timeout;
};

} // namespace pivra
