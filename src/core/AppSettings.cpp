/*
 * Resolves the service addresses from layered sources and decides which URLs may be contacted.
 * load() starts from the defaults and, for each row of kSources, takes the first non-empty text in
 * order of precedence, then overwrites the field only if the URL passes isAllowedServiceUrl.
 * setCurrent() replaces the process-wide copy that current() returns by reference.
 * isAllowedContentUrl reads that copy, so its answer depends on the settings in force.
 */
#include "core/AppSettings.h"

#include "core/Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <memory>
#include <vector>

namespace pivra {
namespace {

// One row per address. The pointer to member lets load() fill the different fields in a single
// loop, and takesValue() reads the same table, so an option added here is also recognised by
// positionalArguments().
struct SettingSource
{
    const char *option;
    const char *variable;
    const char *settingsKey;
    QUrl AppSettings::*field;
};

constexpr SettingSource kSources[] = {
    {"--api-base-url", "PIVRA_API_BASE_URL", "network/apiBaseUrl", &AppSettings::apiBaseUrl},
    {"--gallery-site-url", "PIVRA_GALLERY_SITE_URL", "network/gallerySiteUrl", &AppSettings::gallerySiteUrl},
    {"--ai-registration-url", "PIVRA_AI_REGISTRATION_URL", "network/aiRegistrationUrl",
     &AppSettings::aiRegistrationUrl},
    {"--probe-url", "PIVRA_PROBE_URL", "network/probeUrl", &AppSettings::probeUrl},
};

// Accepts "--probe-url X" and "--probe-url=X"; the first match wins, and index 0 is skipped as the
// program name. An option that stands last without a value gives an empty string, which load()
// treats as not given.
QString optionValue(const QStringList &arguments, const QString &option)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == option && i + 1 < arguments.size())
            return arguments.at(i + 1);
        if (arg.startsWith(option + u'='))
            return arg.mid(option.size() + 1);
    }
    return {};
}

// Matches the bare spelling only: "--probe-url=X" already carries its value and must not swallow
// the next argument.
bool takesValue(const QString &argument)
{
    for (const SettingSource &source : kSources) {
        if (argument == QLatin1String(source.option))
            return true;
    }
    return false;
}

// The first non-empty value of `key` among the machine-wide files.
QString machineValue(const std::vector<std::unique_ptr<QSettings>> &files, const QString &key)
{
    for (const auto &file : files) {
        const QString value = file->value(key).toString();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// Built from the defaults on first use, so current() has usable addresses even before setCurrent()
// is called.
AppSettings *currentSettings()
{
    static AppSettings settings = AppSettings::defaults();
    return &settings;
}

} // namespace

AppSettings AppSettings::defaults()
{
    AppSettings s;
    s.apiBaseUrl = QUrl(QStringLiteral("https://api.pivra.studio/api/v5/"));
    s.gallerySiteUrl = QUrl(QStringLiteral("https://gallery.pivra.studio/"));
    s.aiRegistrationUrl = QUrl(QStringLiteral("https://ai.pivra.studio/register/"));
    s.probeUrl = QUrl(QStringLiteral("https://www.example.com/"));
    return s;
}

AppSettings AppSettings::load(const QStringList &arguments)
{
    return load(arguments, machineSettingsFiles());
}

AppSettings AppSettings::load(const QStringList &arguments, const QStringList &machineFiles)
{
    AppSettings result = defaults();
    QSettings stored;
    std::vector<std::unique_ptr<QSettings>> machine;
    for (const QString &path : machineFiles) {
        if (QFileInfo(path).isFile())
            machine.push_back(std::make_unique<QSettings>(path, QSettings::IniFormat));
    }
    for (const SettingSource &source : kSources) {
        const QString key = QString::fromLatin1(source.settingsKey);
        QString value = optionValue(arguments, QString::fromLatin1(source.option));
        if (value.isEmpty())
            value = qEnvironmentVariable(source.variable);
        if (value.isEmpty())
            value = stored.value(key).toString();
        if (value.isEmpty())
            value = machineValue(machine, key);
        if (value.isEmpty())
            continue;
        const QUrl url(value, QUrl::StrictMode);
        // A refused value ends the search for this address. A bad environment value therefore
        // leaves the default in place, even if a good one is stored in QSettings.
        if (!url.isValid() || !isAllowedServiceUrl(url)) {
            qCWarning(lcApp) << "ignoring" << source.option << "value" << value
                             << "(only https, or http on a loopback host, is accepted)";
            continue;
        }
        result.*source.field = url;
    }
    // Resolving a relative path drops whatever follows the last slash: "users" against /api/v5
    // gives /api/users, but against /api/v5/ it gives /api/v5/users. probeUrl is kept exactly as
    // given.
    result.apiBaseUrl = withTrailingSlash(result.apiBaseUrl);
    result.gallerySiteUrl = withTrailingSlash(result.gallerySiteUrl);
    result.aiRegistrationUrl = withTrailingSlash(result.aiRegistrationUrl);
    return result;
}

QStringList AppSettings::machineSettingsFiles()
{
    QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/etc/xdg");
    QStringList files;
    for (const QString &dir : dirs.split(u':', Qt::SkipEmptyParts)) {
        // Relative entries are not meant to be used (XDG base directories).
        if (QDir::isAbsolutePath(dir))
            files << QDir(dir).filePath(QStringLiteral("PivraStudio/PivraStudio.conf"));
    }
    return files;
}

QStringList AppSettings::positionalArguments(const QStringList &arguments)
{
    QStringList positional;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == u"--") {
            positional << arguments.mid(i + 1);
            break;
        }
        // A lone "-" is no option and counts as positional.
        if (arg.startsWith(u'-') && arg.size() > 1) {
            if (takesValue(arg))
                ++i;
            continue;
        }
        positional << arg;
    }
    return positional;
}

const AppSettings &AppSettings::current()
{
    return *currentSettings();
}

void AppSettings::setCurrent(const AppSettings &settings)
{
    *currentSettings() = settings;
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0 || host == u"::1")
        return true;
    // 127.0.0.0/8, written as four decimal parts.
    const QStringList parts = host.split(u'.');
    if (parts.size() != 4 || parts.first() != u"127")
        return false;
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || value < 0 || value > 255)
            return false;
    }
    return true;
}

bool isAllowedServiceUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return !url.host().isEmpty();
    if (scheme != u"http")
        return false;
    return isLoopbackHost(url.host());
}

bool isAllowedContentUrl(const QUrl &url)
{
    if (!isAllowedServiceUrl(url))
        return false;
    // Plain http to this machine serves a stand-in service on this machine; an address a
    // remote service names must not reach the user's own loopback servers.
    return url.scheme().toLower() == u"https" ||
           isLoopbackHost(AppSettings::current().apiBaseUrl.host());
}

// Works on its own copy of the URL; an empty path becomes "/".
QUrl withTrailingSlash(QUrl url)
{
    QString path = url.path();
    if (!path.endsWith(u'/')) {
        path += u'/';
        url.setPath(path);
    }
    return url;
}

} // namespace pivra
