#pragma once

#include "core/Registry.h"
#include "data/api/Http.h"
#include "data/api/HttpExchange.h"

#include <QCoro/QCoroTask>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <memory>

namespace pivra {

class TokenSource;
class TokenRenewal;

// The one client through which every call to the service goes. Each request gets the bearer
// token, is logged with secrets masked, and on a 401 it is repeated once with a renewed token.
// Renewal is single-flight: requests refused at the same time share one renewal, and a request
// whose token a renewal has already replaced repeats without another one. The caller receives
// every answered request as an HttpReply, whatever its status, and a TransportError only when
// no answer arrived.
class ApiClient : public QObject, public Registrable
{
    Q_OBJECT
public:
    explicit ApiClient(QUrl baseUrl, HttpTimeouts timeouts = {}, QObject *parent = nullptr);

    // The registered client.
    static ApiClient *to();

    // Not owned; may be null (requests then go out without a token and nothing is renewed).
    void setTokenSource(TokenSource *tokens) { m_tokens = tokens; }
    QUrl baseUrl() const { return m_baseUrl; }
    HttpTimeouts timeouts() const { return m_timeouts; }

    QCoro::Task<HttpReply> get(QString path, QObject *owner = nullptr);
    QCoro::Task<HttpReply> post(QString path, RequestBody body, QObject *owner = nullptr);
    QCoro::Task<HttpReply> patch(QString path, RequestBody body, QObject *owner = nullptr);
    QCoro::Task<HttpReply> put(QString path, RequestBody body, QObject *owner = nullptr);
    QCoro::Task<HttpReply> deleteResource(QString path, QObject *owner = nullptr);
    // The general request: any method, body, query and headers.
    QCoro::Task<HttpReply> send(HttpRequest request);

    // The full address of a path relative to the base address (a full address stays as it is).
    QUrl resolve(const QString &path, const QUrlQuery &query = {}) const;

    // The request log line, with the "Authorization" value and every body field whose name
    // mentions a password or a token masked.
    static QString requestLogLine(const HttpRequest &request);
    static constexpr const char *mask = "********";

private:
    QCoro::Task<HttpReply> perform(HttpRequest request);
    // Joins the renewal in flight or starts one; true when new tokens are stored.
    QCoro::Task<bool> renewTokens();
    QCoro::Task<> runRenewal(std::shared_ptr<TokenRenewal> renewal);

    QNetworkAccessManager m_network;
    QUrl m_baseUrl;
    HttpTimeouts m_timeouts;
    TokenSource *m_tokens = nullptr;
    std::shared_ptr<TokenRenewal> m_renewal; // the renewal in flight, if any
};

// Builds a multipart form whose files are read from disk as it is sent. Throws TransportError
// (kind Other) when a file of the form cannot be opened.
QHttpMultiPart *buildMultipart(const MultipartBody &body, QObject *parent);

} // namespace pivra
