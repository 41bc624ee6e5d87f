// Starts pivra-service as a child process and talks to it over HTTP.
#pragma once

#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

// Launches the service binary, sends it blocking HTTP requests and offers JSON calls made under a
// signed-in user. ServiceProcess collects the "key: value" lines printed ahead of "ready", and
// ApiSession takes the base address, demo credentials and dev token from them, so start() has to
// succeed before a session is used. The session calls go through Http::send, which copies the
// outcome into an HttpReply. API calls carry the token stored by signInAs, while dev calls carry a
// header of their own. The free helpers recognise images by their first bytes and build a rotated
// JPEG.
struct HttpReply
{
    // Stays 0 when no HTTP answer arrived, for example on a dropped connection; error then tells
    // why.
    int status = 0;
    QByteArray body;
    // Qt also sets this for 4xx and 5xx answers, so a value other than NoError does not by itself
    // mean that the connection failed.
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray contentType;
    // A body that is not a JSON object gives an empty object, so later lookups yield undefined
    // values instead of failing. The body is parsed again on each call.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QJsonValue data() const { return json().value(QStringLiteral("data")); }
};

class ServiceProcess
{
public:
    // The child is stopped before the members go, so it no longer uses the temporary folder when
    // QTemporaryDir removes it.
    ~ServiceProcess() { stop(); }

    // Starts the service on port 0; the data folder is a fresh temporary one unless given.
    bool start(const QStringList &extra = {}, const QString &dataDir = {})
    {
        const QString bin = qEnvironmentVariable("PIVRA_SERVICE_BIN");
        if (bin.isEmpty()) {
            qWarning("PIVRA_SERVICE_BIN is not set");
            return false;
        }
        // Making a new QTemporaryDir deletes the one from an earlier start. Passing dataDir() of a
        // stopped service keeps that folder and restarts on the same data.
        if (dataDir.isEmpty()) {
            m_dir = std::make_unique<QTemporaryDir>();
            m_dataDir = m_dir->path();
        } else {
            m_dataDir = dataDir;
        }
        // A restart must not see the address or tokens of the previous run.
        m_lines.clear();
        m_values.clear();
        m_process = std::make_unique<QProcess>();
        // Standard error stays out of the line protocol on standard output and can be printed when
        // the start fails.
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        m_process->start(
            bin,
            QStringList{"--port", "0", "--data", m_dataDir, "--seed", "demo", "--dev"} + extra);
        if (!m_process->waitForStarted(30000))
            return false;
        QElapsedTimer timer;
        timer.start();
        QByteArray pending;
        // A wait that times out after a second is no failure while the process still runs; the
        // loop ends early only when the process has gone.
        while (timer.elapsed() < 60000) {
            if (!m_process->waitForReadyRead(1000) && m_process->state() != QProcess::Running)
                break;
            // Output arrives in chunks that may end in the middle of a line, so the unfinished
            // rest waits in pending for its newline.
            pending += m_process->readAllStandardOutput();
            int nl;
            while ((nl = pending.indexOf('\n')) >= 0) {
                const QString line = QString::fromUtf8(pending.left(nl));
                pending.remove(0, nl + 1);
                m_lines << line;
                // The address has to be printed before this line, because it is looked up here and
                // reading stops with the return.
                if (line == QLatin1String("ready")) {
                    base = QUrl(m_values.value("base_url"));
                    // Keeps scheme, host and port: a base ending in "/api/v5/" loses that path, so
                    // the origin can be joined with paths outside the API.
                    origin = base.adjusted(QUrl::RemovePath).toString();
                    return true;
                }
                // Splits at the first colon followed by a space, so the colons inside an address
                // stay in the value. For "demo_email: x" the colon is at 10 and the value starts
                // at 12. Lines without a separator give -1 and are kept in m_lines only.
                const int colon = line.indexOf(QLatin1String(": "));
                if (colon > 0)
                    m_values.insert(line.left(colon), line.mid(colon + 2));
            }
        }
        qWarning() << "service did not become ready:" << m_process->readAllStandardError();
        return false;
    }

    // Asks for a normal exit first and kills after 30 seconds. A second call does nothing, and the
    // data folder is left in place.
    void stop()
    {
        if (!m_process)
            return;
        if (m_process->state() != QProcess::NotRunning) {
            m_process->terminate();
            if (!m_process->waitForFinished(30000)) {
                m_process->kill();
                m_process->waitForFinished(10000);
            }
        }
        m_process.reset();
    }

    QString value(const QString &key) const { return m_values.value(key); }
    QStringList lines() const { return m_lines; }
    QString dataDir() const { return m_dataDir; }
    // Null before the first start and after stop(); ownership stays here.
    QProcess *process() const { return m_process.get(); }

    QUrl base;
    QString origin;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_dataDir;
    std::unique_ptr<QProcess> m_process;
    QStringList m_lines;
    QMap<QString, QString> m_values;
};

class Http
{
public:
    // Sends one request and waits for its end (at most `timeoutMs`).
    HttpReply send(const QByteArray &method, const QUrl &url, const QByteArray &body = {},
                   const QString &token = {}, const QByteArray &contentType = "application/json",
                   int timeoutMs = 60000, QHttpMultiPart *multipart = nullptr,
                   const QByteArray &devToken = {})
    {
        QNetworkRequest req(url);
        // Qt aborts the request when no bytes move for this long, which ends it with an error and
        // lets the wait below return.
        req.setTransferTimeout(timeoutMs);
        if (!token.isEmpty())
            req.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        if (!devToken.isEmpty())
            req.setRawHeader("X-Dev-Token", devToken);
        QNetworkReply *reply = nullptr;
        // With a multipart the body and contentType arguments are ignored, since Qt writes the
        // header with the boundary itself.
        if (multipart) {
            reply = m_nam.sendCustomRequest(req, method, multipart);
            // The parts must live as long as the upload. The reply deletes them with itself, so
            // the caller has to pass a heap object and must not delete it.
            multipart->setParent(reply);
        } else {
            // A GET or DELETE without a body goes out without a content type; an empty POST still
            // names one.
            if (!body.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH")
                req.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
            reply = body.isEmpty() && (method == "GET" || method == "DELETE")
                        ? m_nam.sendCustomRequest(req, method)
                        : m_nam.sendCustomRequest(req, method, body);
        }
        // The wait runs the event loop that drives the transfer. It is 5 seconds longer than the
        // transfer timeout, so that timeout normally fires first.
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            done.wait(timeoutMs + 5000);
        HttpReply out;
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = reply->readAll();
        out.error = reply->error();
        out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        reply->deleteLater();
        return out;
    }

    // For callers that send several requests without waiting for each one.
    QNetworkAccessManager &nam() { return m_nam; }

private:
    QNetworkAccessManager m_nam;
};

// The common moves of the tests: sign in, call the API, read the seeded ids.
class ApiSession
{
public:
    explicit ApiSession(ServiceProcess &svc)
        : m_svc(svc)
    {}

    HttpReply signIn(const QString &email, const QString &password)
    {
        return http.send("POST", url("user/login/"),
                         QJsonDocument(QJsonObject{{"email", email}, {"password", password}})
                             .toJson(QJsonDocument::Compact));
    }

    // Signs in as the demo user (or the second business's user) and keeps the tokens.
    bool signInAs(bool other = false)
    {
        // Both users share the one demo password.
        const auto r =
            signIn(other ? QStringLiteral("other@pivra.test") : m_svc.value("demo_email"),
                   m_svc.value("demo_password"));
        // A failed sign-in overwrites earlier tokens with empty strings, so later calls go out
        // unauthenticated.
        access = r.json().value("access").toString();
        refresh = r.json().value("refresh").toString();
        return r.status == 200 && !access.isEmpty();
    }

    // Plain joining, so the relative part has no leading slash and may hold a query such as
    // "events/?offset=0".
    QUrl url(const QString &relative) const { return QUrl(m_svc.base.toString() + relative); }
    QUrl site(const QString &path) const { return QUrl(m_svc.origin + path); }

    HttpReply get(const QString &relative) { return http.send("GET", url(relative), {}, access); }
    HttpReply del(const QString &relative)
    {
        return http.send("DELETE", url(relative), {}, access);
    }
    HttpReply post(const QString &relative, const QJsonObject &body = {})
    {
        return sendJson("POST", relative, body);
    }
    HttpReply patch(const QString &relative, const QJsonObject &body)
    {
        return sendJson("PATCH", relative, body);
    }
    HttpReply put(const QString &relative, const QJsonObject &body)
    {
        return sendJson("PUT", relative, body);
    }
    // An empty object is sent as "{}", not as an empty body.
    HttpReply sendJson(const QByteArray &method, const QString &relative, const QJsonObject &body)
    {
        return http.send(method, url(relative), QJsonDocument(body).toJson(QJsonDocument::Compact),
                         access);
    }
    // Sends the bytes as given but still labelled as JSON, which allows malformed input.
    HttpReply raw(const QByteArray &method, const QString &relative, const QByteArray &body)
    {
        return http.send(method, url(relative), body, access);
    }

    HttpReply dev(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        // An empty object becomes no body at all, so that GET and DELETE go out bare.
        return http.send(method, site("/dev/" + path),
                         body.isEmpty() ? QByteArray()
                                        : QJsonDocument(body).toJson(QJsonDocument::Compact),
                         {}, "application/json", 60000, nullptr,
                         m_svc.value("dev_token").toLatin1());
    }
    // Asks the service anew on each call, so the ids reflect its present state.
    QJsonObject state() { return dev("GET", "state").json(); }
    QString stateId(const QString &key) { return state().value(key).toString(); }

    Http http;
    QString access;
    QString refresh;

private:
    ServiceProcess &m_svc;
};

inline bool isJpeg(const QByteArray &b)
{
    // The start marker and the first byte of the next marker, with at least one byte after them.
    return b.size() > 3 && b.startsWith("\xFF\xD8\xFF");
}
inline bool isPng(const QByteArray &b)
{
    return b.startsWith("\x89PNG\r\n\x1a\n");
}

// Inserts an EXIF block with the given orientation right after the start marker of a JPEG.
inline QByteArray withOrientation(const QByteArray &jpeg, quint16 orientation)
{
    // The explicit lengths matter: without them QByteArray would stop at the first zero byte.
    QByteArray exif("Exif\0\0", 6);
    exif += QByteArray("MM\0\x2a\0\0\0\x08", 8);       // big-endian TIFF header, first IFD at 8
    exif += QByteArray("\0\x01", 2);                   // one entry
    exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // Orientation, SHORT, count 1
    // A two-byte value sits at the front of the four-byte value field, high byte first, so 6 is
    // written as 00 06 and padded after it.
    exif += char(orientation >> 8);
    exif += char(orientation & 0xff);
    exif += QByteArray("\0\0\0\0\0\0", 6); // padding, no next IFD
    QByteArray segment("\xFF\xE1", 2);
    // The segment length counts its own two bytes but not the marker: 32 bytes of EXIF give 34,
    // written as 00 22.
    const int length = exif.size() + 2;
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += exif;
    // Expects the input to begin with the two-byte start marker. The picture data is untouched and
    // the result is 36 bytes longer.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// An error reply as the client reads it: a status, a "message" text and an "error_code" text.
#define VERIFY_ERROR(reply, expectedStatus)                                                        \
    do {                                                                                           \
        const HttpReply &r_ = (reply);                                                             \
        QCOMPARE(r_.status, expectedStatus);                                                       \
        QVERIFY2(r_.json().value("message").isString() &&                                          \
                     !r_.json().value("message").toString().isEmpty(),                             \
                 r_.body.constData());                                                             \
        QVERIFY2(r_.json().value("error_code").isString(), r_.body.constData());                   \
    } while (false)
