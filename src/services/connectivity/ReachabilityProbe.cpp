#include "services/connectivity/ReachabilityProbe.h"
#include "data/api/GuardedNetworkAccessManager.h"

#include "core/AppSettings.h"
#include "core/LaterDelete.h"
#include "data/api/HttpExchange.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace pivra {
ReachabilityProbe::ReachabilityProbe(QUrl url, std::chrono::milliseconds timeout)
    : m_url(std::move(url))
    , m_timeout(timeout)
{}

QCoro::Task<ProbeResult> ReachabilityProbe::probe()
{
    ProbeResult result;
    if (!isAllowedServiceUrl(m_url)) {
        result.failure = QStringLiteral("the probe address %1 is not https").arg(m_url.toString());
        co_return result;
    }
    try {
        // Deleted from the event loop: the exchange may end inside one of the reply's own
        // signals, which must not see the client (and its replies) go under it.
        LaterDeleted<QNetworkAccessManager> network(new GuardedNetworkAccessManager(
            GuardedNetworkAccessManager::Addresses::Configured));
        QNetworkRequest request(m_url);
        request.setMaximumRedirectsAllowed(maxRedirects);
        request.setHeader(QNetworkRequest::UserAgentHeader,
                          QStringLiteral("PivraStudio reachability check"));
        QNetworkReply *reply = network->get(request);
        // One limit for the whole exchange, redirects included.
        QTimer::singleShot(m_timeout, reply, [reply] { reply->abort(); });
        HttpRequest described;
        described.path = m_url.toString();
        const HttpReply answer =
            co_await awaitReply(reply, described, HttpTimeouts{m_timeout, m_timeout});
        result.reachable = answer.isSuccessStatus();
        if (!result.reachable)
            result.failure =
                QStringLiteral("the probe was answered with status %1").arg(answer.status);
    } catch (const TransportError &e) {
        result.failure = TransportError::kindName(e.kind()) + QStringLiteral(": ") + e.message();
    }
    co_return result;
}

} // namespace pivra
