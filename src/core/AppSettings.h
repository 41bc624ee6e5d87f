#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace pivra {

// The addresses the program talks to. Each comes from the command line, then the environment,
// then QSettings, then the machine-wide settings an administrator left for every user
// (PivraStudio/PivraStudio.conf in /etc/xdg), then the built-in default. Plain http:// is
// accepted only for loopback hosts; a refused value falls back to the default and the reason
// is logged.
struct AppSettings
{
    QUrl apiBaseUrl;        // --api-base-url        PIVRA_API_BASE_URL
    QUrl gallerySiteUrl;    // --gallery-site-url    PIVRA_GALLERY_SITE_URL
    QUrl aiRegistrationUrl; // --ai-registration-url PIVRA_AI_REGISTRATION_URL
    QUrl probeUrl;          // --probe-url           PIVRA_PROBE_URL

    static AppSettings defaults();
    // Reads the settings in the order above. `arguments` are the program's arguments.
    static AppSettings load(const QStringList &arguments);
    // The same with the machine-wide files given, most important first (INI files with the
    // keys QSettings uses, such as apiBaseUrl in the [network] group).
    static AppSettings load(const QStringList &arguments, const QStringList &machineFiles);
    // PivraStudio/PivraStudio.conf in each folder of $XDG_CONFIG_DIRS (by default /etc/xdg),
    // most important first.
    static QStringList machineSettingsFiles();

    // The arguments that are neither options nor an option's value (files to open), in order.
    // Everything after "--" counts.
    static QStringList positionalArguments(const QStringList &arguments);

    // The settings in force; set once at start-up (tests may set their own).
    static const AppSettings &current();
    static void setCurrent(const AppSettings &settings);
};

// True for https:// addresses, and for http:// addresses whose host is a loopback address.
bool isAllowedServiceUrl(const QUrl &url);

// For addresses the service names (pictures, downloads, the QR code, storage uploads): https,
// or http to a loopback host only while the configured service itself is on this machine.
bool isAllowedContentUrl(const QUrl &url);

// localhost, ::1 or an address of 127.0.0.0/8.
bool isLoopbackHost(const QString &host);

// Makes sure the path ends with '/', so relative request paths resolve beneath it.
QUrl withTrailingSlash(QUrl url);

} // namespace pivra
