#pragma once

// Starts the local stand-in service for a test: its own free port on loopback, its own
// temporary data folder, the demo seed and the developer endpoints. The executable comes from
// PIVRA_SERVICE_BIN, which CTest sets for tests registered with NEEDS_SERVICE.

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace pivra::test {

class ServiceProcess
{
public:
    // Extra command-line options, e.g. {"--access-ttl", "2s"}.
    explicit ServiceProcess(QStringList extraArguments = {});
    ~ServiceProcess();

    // Starts and waits for "ready"; false (with errorText()) when it did not come up. The
    // program under test is then configured for this service (AppSettings::current()).
    bool start();
    void stop();
    QString errorText() const { return m_error; }

    QUrl baseUrl() const { return QUrl(value(QStringLiteral("base_url"))); }
    QUrl probeUrl() const { return QUrl(value(QStringLiteral("probe_url"))); }
    QUrl gallerySiteUrl() const { return QUrl(value(QStringLiteral("gallery_site_url"))); }
    QUrl aiRegistrationUrl() const { return QUrl(value(QStringLiteral("ai_registration_url"))); }
    QString demoEmail() const { return value(QStringLiteral("demo_email")); }
    QString demoPassword() const { return value(QStringLiteral("demo_password")); }
    // The server root ("http://127.0.0.1:PORT/").
    QUrl rootUrl() const;
    QString dataPath() const { return m_data.path(); }
    QString value(const QString &key) const { return m_values.value(key); }

    // Blocking helpers for test set-up and assertions (never used by the program itself).
    struct Reply
    {
        int status = 0;
        QByteArray body;
        QJsonDocument json;
    };
    Reply request(const QByteArray &method, const QUrl &url, const QJsonObject &body = {},
                  const QByteArray &bearer = {}) const;
    // A developer endpoint under /dev/ (e.g. "faults", "state", "reset").
    Reply dev(const QByteArray &method, const QString &path, const QJsonObject &body = {}) const;
    // Signs in through the API; returns {access, refresh} or empty texts.
    std::pair<QString, QString> signIn(const QString &email = {}, const QString &password = {}) const;

private:
    void configureProgram() const;

    QStringList m_extraArguments;
    QTemporaryDir m_data;
    std::unique_ptr<QProcess> m_process;
    QMap<QString, QString> m_values;
    QString m_error;
};

} // namespace pivra::test
