/*
 * Runs the service as a child process and talks to it over HTTP. start() reads "key: value" lines
 * from its output until "ready" and keeps them in a map, from which the addresses, the demo
 * account and the developer token are taken. The request helpers therefore need a successful
 * start() first. They block in a local event loop, and dev() and signIn() both go through
 * request().
 */
#include "ServiceProcess.h"

#include "core/AppSettings.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>

namespace pivra::test {

ServiceProcess::ServiceProcess(QStringList extraArguments)
    : m_extraArguments(std::move(extraArguments))
{}

ServiceProcess::~ServiceProcess()
{
    // Runs before the members are destroyed, so the process has been stopped by the time the
    // temporary folder it writes to is removed.
    stop();
}

bool ServiceProcess::start()
{
    const QString program = qEnvironmentVariable("PIVRA_SERVICE_BIN");
    if (program.isEmpty()) {
        m_error = QStringLiteral("PIVRA_SERVICE_BIN is not set");
        return false;
    }
    m_process = std::make_unique<QProcess>();
    // Keeps error output away from the lines parsed below; it is only read for the message when
    // the start fails.
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    // The service dies with the test, even when the test crashes or is killed.
    m_process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    QStringList arguments{
        QStringLiteral("--port"), QStringLiteral("0"),    QStringLiteral("--data"), m_data.path(),
        QStringLiteral("--seed"), QStringLiteral("demo"), QStringLiteral("--dev")};
    arguments += m_extraArguments;
    m_process->start(program, arguments);
    if (!m_process->waitForStarted(10000)) {
        m_error = m_process->errorString();
        return false;
    }
    QByteArray buffer;
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        // False means either that nothing came within 200 ms or that the process ended. Only the
        // second stops the wait; a quiet but running service gets the full 30 seconds.
        if (!m_process->waitForReadyRead(200) && m_process->state() != QProcess::Running)
            break;
        buffer += m_process->readAllStandardOutput();
        // All output so far is split again on each pass. A line cut off by one read may store a
        // shortened value, which the whole line replaces on the next pass.
        const QList<QByteArray> lines = buffer.split('\n');
        for (const QByteArray &raw : lines) {
            const QString line = QString::fromUtf8(raw).trimmed();
            const qsizetype colon = line.indexOf(QStringLiteral(": "));
            if (colon > 0)
                m_values.insert(line.left(colon), line.mid(colon + 2));
            // Reading ends here, so values count only if they are printed before "ready".
            if (line == QStringLiteral("ready")) {
                configureProgram();
                return true;
            }
        }
    }
    m_error = QStringLiteral("the service did not become ready: ") + QString::fromUtf8(buffer) +
              QString::fromUtf8(m_process->readAllStandardError());
    return false;
}

void ServiceProcess::configureProgram() const
{
    // Starts from the current settings, so everything but these four addresses keeps its value.
    AppSettings settings = AppSettings::current();
    settings.apiBaseUrl = withTrailingSlash(baseUrl());
    settings.probeUrl = probeUrl();
    settings.gallerySiteUrl = withTrailingSlash(gallerySiteUrl());
    settings.aiRegistrationUrl = withTrailingSlash(aiRegistrationUrl());
    AppSettings::setCurrent(settings);
}

void ServiceProcess::stop()
{
    if (!m_process)
        return;
    // A polite request to end comes first; after five seconds without an exit the process is
    // killed.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

QUrl ServiceProcess::rootUrl() const
{
    QUrl url = baseUrl();
    url.setPath(QStringLiteral("/"));
    return url;
}

ServiceProcess::Reply ServiceProcess::request(const QByteArray &method, const QUrl &url,
                                              const QJsonObject &body,
                                              const QByteArray &bearer) const
{
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer);
    // The developer token goes only to paths under /dev/, which is where dev() sends its requests.
    if (url.path().startsWith(QStringLiteral("/dev/")))
        request.setRawHeader("X-Dev-Token", value(QStringLiteral("dev_token")).toLatin1());
    QByteArray payload;
    // A POST, PUT or PATCH without a body still sends "{}" as JSON, while a GET without one sends
    // no payload or content type.
    if (!body.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH") {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    }
    QNetworkReply *reply = network.sendCustomRequest(request, method, payload);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Generous: a sanitizer build of the stand-in makes its seeded pictures slowly on first use.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    Reply result;
    // Stays 0 when no HTTP answer came, as after a refused connection or when the timer ended the
    // wait. A body that is not JSON leaves `json` a null document.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.json = QJsonDocument::fromJson(result.body);
    delete reply;
    return result;
}

ServiceProcess::Reply ServiceProcess::dev(const QByteArray &method, const QString &path,
                                          const QJsonObject &body) const
{
    // The path is resolved against the server root and not the API base, so "state" becomes
    // /dev/state.
    return request(method, rootUrl().resolved(QUrl(QStringLiteral("dev/") + path)), body);
}

std::pair<QString, QString> ServiceProcess::signIn(const QString &email,
                                                   const QString &password) const
{
    const Reply reply =
        request("POST", baseUrl().resolved(QUrl(QStringLiteral("user/login/"))),
                {{QStringLiteral("email"), email.isEmpty() ? demoEmail() : email},
                 {QStringLiteral("password"), password.isEmpty() ? demoPassword() : password}});
    // The tokens may stand at the top level or inside an envelope: {"result": ..., "data":
    // {"access": "a"}} and {"access": "a"} both give "a". A missing token comes back as an empty
    // text.
    QJsonObject object = reply.json.object();
    if (object.contains(QStringLiteral("result")) &&
        object.value(QStringLiteral("data")).isObject())
        object = object.value(QStringLiteral("data")).toObject();
    return {object.value(QStringLiteral("access")).toString(),
            object.value(QStringLiteral("refresh")).toString()};
}

} // namespace pivra::test
