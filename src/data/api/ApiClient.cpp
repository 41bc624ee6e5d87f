/*
 * Sends HTTP requests with the current bearer token and repeats a request once after a 401. The
 * verb methods build a request for send(), which runs perform() and, if the token was refused,
 * goes through renewTokens() before running it again. perform() reads the token, logs the request,
 * checks the URL and waits for the network reply. Requests refused at the same time share the
 * renewal in m_renewal, which runRenewal() clears before it wakes them.
 */
#include "data/api/ApiClient.h"

#include "core/AppSettings.h"
#include "core/Async.h"
#include "core/Logging.h"
#include "data/api/GuardedNetworkAccessManager.h"
#include "data/api/TokenSource.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>

namespace pivra {

// One token renewal, shared by every request that waits for it. Each waiter holds it, so it
// outlives the client if need be.
class TokenRenewal : public QObject
{
    Q_OBJECT
public:
    bool isDone() const { return m_done; }
    bool renewed() const { return m_renewed; }
    // Both flags are set before the signal, because waiters resume from it and read renewed() at
    // once.
    void finish(bool renewed)
    {
        m_done = true;
        m_renewed = renewed;
        Q_EMIT finished();
    }

Q_SIGNALS:
    void finished();

private:
    bool m_done = false;
    bool m_renewed = false;
};

namespace {

// Compares without regard to case. "new_password" and "refresh_token" match by containment, while
// "refresh" and "access" must be the whole key, so "access_count" stays readable.
bool isSecretKey(const QString &key)
{
    const QString k = key.toLower();
    return k.contains(u"password") || k.contains(u"token") || k == u"refresh" || k == u"access"
           || k == u"authorization";
}

QJsonValue masked(const QJsonValue &value);

// A secret key hides its whole value, even an object or array; other values go through masked(),
// which calls back here for nested objects.
QJsonObject maskedObject(const QJsonObject &object)
{
    QJsonObject out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.insert(it.key(), isSecretKey(it.key()) ? QJsonValue(QString::fromLatin1(ApiClient::mask)) : masked(it.value()));
    return out;
}

QJsonValue masked(const QJsonValue &value)
{
    if (value.isObject())
        return maskedObject(value.toObject());
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &element : value.toArray())
            out.append(masked(element));
        return out;
    }
    return value;
}

} // namespace

// The trailing slash matters to resolve(): against "/api" the path "x" would replace the last
// segment and give "/x", against "/api/" it gives "/api/x".
ApiClient::ApiClient(QUrl baseUrl, HttpTimeouts timeouts, QObject *parent)
    : QObject(parent)
    , m_baseUrl(withTrailingSlash(std::move(baseUrl)))
    , m_timeouts(timeouts)
{
    // Requests carry the token: redirects stay on the service's own origin. TLS errors are
    // never ignored.
    m_network.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

// Creates nothing: it throws RegistryError unless a client was registered beforehand.
ApiClient *ApiClient::to()
{
    return ServiceRegistry::instance().find<ApiClient>();
}

QUrl ApiClient::resolve(const QString &path, const QUrlQuery &query) const
{
    QUrl url;
    if (path.startsWith(u"https://") || path.startsWith(u"http://"))
        url = QUrl(path);
    else
        url = m_baseUrl.resolved(QUrl(path));
    // Items are added to a query already in the path, not put in its place: "a?x=1" with y=2 gives
    // "a?x=1&y=2". Reading them fully encoded keeps escapes such as %2B intact.
    if (!query.isEmpty()) {
        QUrlQuery merged(url);
        for (const auto &item : query.queryItems(QUrl::FullyEncoded))
            merged.addQueryItem(item.first, item.second);
        url.setQuery(merged);
    }
    return url;
}

// Works on the request before it is resolved, so the line shows the path as the caller gave it.
// Files appear by name only, without their content.
QString ApiClient::requestLogLine(const HttpRequest &request)
{
    QStringList headers;
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it) {
        const QString key = QString::fromLatin1(it.key());
        headers << key + QStringLiteral(": ")
                       + (isSecretKey(key) ? QString::fromLatin1(mask) : QString::fromLatin1(it.value()));
    }
    QString body;
    if (const auto *json = std::get_if<QJsonObject>(&request.body)) {
        body = QString::fromUtf8(QJsonDocument(maskedObject(*json)).toJson(QJsonDocument::Compact));
    } else if (const auto *form = std::get_if<MultipartBody>(&request.body)) {
        QStringList parts;
        for (const auto &field : form->fields)
            parts << field.name + QStringLiteral(": ") + (isSecretKey(field.name) ? QString::fromLatin1(mask) : field.value);
        for (const auto &file : form->files)
            parts << file.name + QStringLiteral(": <file ") + file.fileName + QStringLiteral(">");
        body = QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}");
    } else {
        body = QStringLiteral("null");
    }
    QString path = request.path;
    if (!request.query.isEmpty())
        path += (path.contains(u'?') ? QStringLiteral("&") : QStringLiteral("?")) + request.query.toString();
    return QStringLiteral("Url:") + path + QStringLiteral("\nMethod: ") + QString::fromLatin1(request.method)
           + QStringLiteral("\nHeader: {") + headers.join(QStringLiteral(", ")) + QStringLiteral("}")
           + QStringLiteral("\nBody: ") + body;
}

// The caller owns the result when parent is null. Throws TransportError if a file can't be opened,
// with an empty request because the real one isn't known here.
QHttpMultiPart *buildMultipart(const MultipartBody &body, QObject *parent)
{
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType, parent);
    for (const auto &field : body.fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(field.name));
        part.setBody(field.value.toUtf8());
        multipart->append(part);
    }
    for (const auto &file : body.files) {
        // As a child of the multipart, the file closes with it, so deleting the multipart on
        // failure also releases the files opened before.
        auto *device = new QFile(file.path, multipart);
        if (!device->open(QIODevice::ReadOnly)) {
            delete multipart;
            throw TransportError(TransportError::Kind::Other,
                                 QStringLiteral("Cannot read %1").arg(QFileInfo(file.path).fileName()), HttpRequest());
        }
        // A quote would end the quoted file name early and a line break would end the header line,
        // so both are dropped: a"b.jpg is sent as ab.jpg.
        QString name = file.fileName;
        name.remove(u'"').remove(u'\r').remove(u'\n');
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(file.name, name));
        part.setHeader(QNetworkRequest::ContentTypeHeader, file.contentType);
        // The content is read from the device while sending, so the file must stay open until the
        // upload ends.
        part.setBodyDevice(device);
        multipart->append(part);
    }
    return multipart;
}

QCoro::Task<HttpReply> ApiClient::perform(HttpRequest request)
{
    // The bearer token is read now, so a repeated request carries the renewed one.
    const QString token = m_tokens ? m_tokens->accessToken() : QString();
    // Without a token, an Authorization header set by the caller is removed too, so the header
    // follows the token source alone.
    if (!token.isEmpty())
        request.headers.insert("Authorization", "Bearer " + token.toUtf8());
    else
        request.headers.remove("Authorization");

    const QString line = requestLogLine(request);
    // A line of 2000 characters is written as 800, 800 and 400.
    for (qsizetype i = 0; i < line.size(); i += 800) // long lines in several writes
        qCDebug(lcApi).noquote() << line.mid(i, 800);

    const QUrl url = resolve(request.path, request.query);
    // Checked on the resolved URL, since an absolute path bypasses the base URL. It throws before
    // anything reaches the network.
    if (!isAllowedServiceUrl(url))
        throw TransportError(TransportError::Kind::Other, QStringLiteral("Refusing to send to %1").arg(url.toString()),
                             request);

    QNetworkRequest networkRequest(url);
    keepRedirectsOnOrigin(networkRequest);
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it)
        networkRequest.setRawHeader(it.key(), it.value());

    QNetworkReply *reply = nullptr;
    if (const auto *json = std::get_if<QJsonObject>(&request.body)) {
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        reply = m_network.sendCustomRequest(networkRequest, request.method, QJsonDocument(*json).toJson(QJsonDocument::Compact));
    } else if (const auto *form = std::get_if<MultipartBody>(&request.body)) {
        QHttpMultiPart *multipart = nullptr;
        try {
            multipart = buildMultipart(*form, nullptr);
        } catch (const TransportError &e) {
            // Thrown again with the real request in place of the empty one from buildMultipart().
            throw TransportError(e.kind(), e.message(), request);
        }
        reply = m_network.sendCustomRequest(networkRequest, request.method, multipart);
        // Tied to the reply, the body and its open files last as long as the upload and go with
        // it.
        multipart->setParent(reply);
    } else {
        reply = m_network.sendCustomRequest(networkRequest, request.method);
    }
    HttpReply result = co_await awaitReply(reply, std::move(request), m_timeouts);
    co_return result;
}

QCoro::Task<HttpReply> ApiClient::send(HttpRequest request)
{
    QPointer<ApiClient> self(this);
    // The first attempt consumes the request, so a copy is kept for the repetition. The guard
    // pointer shows after each wait whether the client still exists.
    const HttpRequest original = request;
    HttpReply reply = co_await perform(std::move(request));
    // `self` is tested first, because m_tokens can't be read once the client is gone.
    if (!self || reply.status != 401 || !m_tokens)
        co_return reply;

    // One repetition per request; a second 401 goes to the caller.
    const QString current = m_tokens->accessToken();
    // Taken from the reply's request, which carries the header perform() really sent; `original`
    // lacks it.
    const QByteArray refused = reply.request.headers.value("Authorization");
    if (current.isEmpty() && !refused.isEmpty())
        co_return reply; // signed out meanwhile: nothing to repeat with
    // Refused "Bearer A" with A still current means a renewal is due; with B current, it is
    // skipped. When no token was sent and none exists now, both sides are empty and a renewal is
    // tried as well.
    if (refused == (current.isEmpty() ? QByteArray() : "Bearer " + current.toUtf8())) {
        const bool renewed = co_await renewTokens();
        if (!self || !renewed)
            co_return reply;
    } // else a renewal has replaced the refused token already: repeat with the new one
    qCDebug(lcApi) << "repeating with the renewed token:" << original.method << original.path;
    // Goes to perform() and not back through send(), which is what limits a request to one
    // repetition.
    HttpReply repeated = co_await perform(original);
    co_return repeated;
}

// Three requests refused together cause one refreshTokens() call: the first starts it and the
// others find m_renewal set. The local pointer keeps the renewal alive across the wait.
QCoro::Task<bool> ApiClient::renewTokens()
{
    std::shared_ptr<TokenRenewal> renewal = m_renewal;
    if (!renewal) {
        renewal = std::make_shared<TokenRenewal>();
        // Stored before the renewal starts, because it may finish without suspending and must then
        // find itself here to clear it.
        m_renewal = renewal;
        fireAndForget(runRenewal(renewal), "token renewal");
    }
    // A renewal that finished at once has already emitted its signal, and waiting for it now would
    // never end.
    if (!renewal->isDone())
        co_await qCoro(renewal.get(), &TokenRenewal::finished);
    co_return renewal->renewed();
}

QCoro::Task<> ApiClient::runRenewal(std::shared_ptr<TokenRenewal> renewal)
{
    QPointer<ApiClient> self(this);
    bool renewed = false;
    std::exception_ptr failure;
    try {
        renewed = co_await m_tokens->refreshTokens();
    } catch (...) {
        // Held back until the waiters are released; leaving here at once would skip finish() and
        // strand them. They see renewed() as false and return their 401 reply.
        failure = std::current_exception();
    }
    // Settled before the waiters resume, so that a later 401 starts a renewal of its own.
    if (self && m_renewal == renewal)
        m_renewal.reset();
    renewal->finish(renewed);
    // Passed on last, so the failure reaches fireAndForget() under the name "token renewal".
    if (failure)
        std::rethrow_exception(failure);
}

namespace {
// Sets owner and hasOwner from the same pointer, so a null owner always gives a request marked as
// having none.
HttpRequest makeRequest(QByteArray method, QString path, RequestBody body, QObject *owner)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.body = std::move(body);
    request.owner = owner;
    request.hasOwner = owner != nullptr;
    return request;
}
} // namespace

// Like the other verbs, hands back the task of send() directly; the arguments are moved into the
// request, so nothing refers to them later.
QCoro::Task<HttpReply> ApiClient::get(QString path, QObject *owner)
{
    return send(makeRequest("GET", std::move(path), {}, owner));
}

QCoro::Task<HttpReply> ApiClient::post(QString path, RequestBody body, QObject *owner)
{
    return send(makeRequest("POST", std::move(path), std::move(body), owner));
}

QCoro::Task<HttpReply> ApiClient::patch(QString path, RequestBody body, QObject *owner)
{
    return send(makeRequest("PATCH", std::move(path), std::move(body), owner));
}

QCoro::Task<HttpReply> ApiClient::put(QString path, RequestBody body, QObject *owner)
{
    return send(makeRequest("PUT", std::move(path), std::move(body), owner));
}

QCoro::Task<HttpReply> ApiClient::deleteResource(QString path, QObject *owner)
{
    return send(makeRequest("DELETE", std::move(path), {}, owner));
}

} // namespace pivra

#include "ApiClient.moc"
