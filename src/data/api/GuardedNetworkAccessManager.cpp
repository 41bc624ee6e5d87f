#include "data/api/GuardedNetworkAccessManager.h"

#include "core/AppSettings.h"
#include "core/Logging.h"

#include <QNetworkReply>

namespace pivra {

QNetworkReply *GuardedNetworkAccessManager::createRequest(Operation operation,
                                                          const QNetworkRequest &request,
                                                          QIODevice *outgoingData)
{
    QNetworkRequest checked(request);
    if (!allowed(request.url())) {
        qCWarning(lcApi).noquote() << "not loading" << request.url().toDisplayString()
                                   << "(only https, or http on this machine to a service there)";
        // An address Qt cannot serve: the reply fails at once, as for any unreachable address.
        checked.setUrl(QUrl(QStringLiteral("refused:")));
        return QNetworkAccessManager::createRequest(operation, checked, outgoingData);
    }
    // Qt follows a redirect after announcing it; a hop to a refused address is aborted then.
    // (Qt 6.4 follows only the first hop a reply verifies itself, hence no user-verified policy.)
    checked.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = QNetworkAccessManager::createRequest(operation, checked, outgoingData);
    connect(reply, &QNetworkReply::redirected, reply, [this, reply](const QUrl &target) {
        if (allowed(target))
            return;
        qCWarning(lcApi).noquote() << "not following a redirect to" << target.toDisplayString();
        reply->abort();
    });
    return reply;
}

bool GuardedNetworkAccessManager::allowed(const QUrl &url) const
{
    return m_addresses == Addresses::Configured ? isAllowedServiceUrl(url)
                                                : isAllowedContentUrl(url);
}

void keepRedirectsOnOrigin(QNetworkRequest &request)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
}

} // namespace pivra
