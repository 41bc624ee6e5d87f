/*
 * Turns Qt's process-wide QNetworkInformation object into short connection names. The constructor
 * finds or loads a back end and subscribes to two of its signals; each one emits the full current
 * list, not a difference. Availability is decided in the constructor alone, so a back end loaded
 * later is not picked up.
 */
#include "services/connectivity/NetworkStateSource.h"

#include "core/Logging.h"

#include <QNetworkInformation>

namespace pivra {

NetworkStateSource::NetworkStateSource(QObject *parent)
    : QObject(parent)
{
    // The instance is null until some code in the process has loaded a back end.
    if (!QNetworkInformation::instance()) {
        if (!QNetworkInformation::loadDefaultBackend() &&
            !QNetworkInformation::loadBackendByName(u"glib")) {
            qCInfo(lcNet) << "no network information back end could be loaded (available:"
                          << QNetworkInformation::availableBackends()
                          << "); connectivity is checked by the periodic probe only";
            return;
        }
    }
    QNetworkInformation *info = QNetworkInformation::instance();
    m_available = info != nullptr;
    if (!info)
        return;
    qCDebug(lcNet) << "network information back end:" << info->backendName();
    connect(info, &QNetworkInformation::reachabilityChanged, this,
            [this] { Q_EMIT changed(currentKinds()); });
    connect(info, &QNetworkInformation::transportMediumChanged, this,
            [this] { Q_EMIT changed(currentKinds()); });
}

QStringList NetworkStateSource::currentKinds() const
{
    const QNetworkInformation *info = QNetworkInformation::instance();
    if (!m_available || !info)
        return {QStringLiteral("unknown")};
    // Tested before the medium. Local, site-only or unknown reachability still falls through, so
    // "wifi" does not promise internet access.
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
        return {QStringLiteral("none")};
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return {QStringLiteral("ethernet")};
    case QNetworkInformation::TransportMedium::WiFi:
        return {QStringLiteral("wifi")};
    case QNetworkInformation::TransportMedium::Cellular:
        return {QStringLiteral("mobile")};
    case QNetworkInformation::TransportMedium::Bluetooth:
        return {QStringLiteral("bluetooth")};
    // Also covers a back end that cannot tell the medium.
    default:
        return {QStringLiteral("other")};
    }
}

} // namespace pivra
