/*
 * Keeps the upload speed cap in memory for QML and hands each real change to UploadSpeedLimit,
 * where 0 means unlimited.
 */
#include "app/uploads/UploadSettings.h"

#include "services/uploads/UploadSpeedLimit.h"

#include <QJSEngine>

#include <algorithm>
#include <cmath>

namespace pivra {

UploadSettings::UploadSettings()
{
    // A stored 0 leaves the default of 20 Mbit/s in place; 0.4 rounds to 0 and is raised to 1.
    const double stored = UploadSpeedLimit::stored();
    m_limited = stored > 0;
    if (m_limited)
        m_mbps = std::clamp(int(std::lround(stored)), 1, maxMbps);
}

UploadSettings *UploadSettings::instance()
{
    static auto *settings = new UploadSettings();
    return settings;
}

UploadSettings *UploadSettings::create(QQmlEngine *, QJSEngine *)
{
    UploadSettings *settings = instance();
    // Without this the QML engine could take ownership and delete the static instance.
    QJSEngine::setObjectOwnership(settings, QJSEngine::CppOwnership);
    return settings;
}

void UploadSettings::setLimited(bool limited)
{
    if (m_limited == limited)
        return;
    m_limited = limited;
    store();
}

void UploadSettings::setLimitMbps(int mbps)
{
    const int clamped = std::clamp(mbps, 1, maxMbps);
    if (m_mbps == clamped)
        return;
    m_mbps = clamped;
    store();
}

void UploadSettings::store()
{
    UploadSpeedLimit::store(m_limited ? double(m_mbps) : 0.0);
    Q_EMIT changed();
}

} // namespace pivra
