#pragma once

#include <QNetworkAccessManager>

namespace pivra {

// A network manager for requests that carry no credentials (pictures, downloads, the
// reachability check) to addresses the service named. It sends only to https, or http on this
// machine while the configured service is on this machine too, and follows a redirect only when
// the new address passes the same rule: a loopback address cannot be turned into a request off
// the machine, nor https into plain http.
class GuardedNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    enum class Addresses
    {
        NamedByTheService, // pictures, downloads, the QR code: isAllowedContentUrl
        Configured,        // an address the user or administrator set: isAllowedServiceUrl
    };

    explicit GuardedNetworkAccessManager(QObject *parent = nullptr)
        : GuardedNetworkAccessManager(Addresses::NamedByTheService, parent)
    {}
    explicit GuardedNetworkAccessManager(Addresses addresses, QObject *parent = nullptr)
        : QNetworkAccessManager(parent)
        , m_addresses(addresses)
    {}

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;

private:
    bool allowed(const QUrl &url) const;

    Addresses m_addresses;
};

// Requests that carry a token, a password or a file follow redirects only within their own
// origin (scheme, host and port), so neither leaves for another host on the way.
void keepRedirectsOnOrigin(QNetworkRequest &request);

} // namespace pivra
