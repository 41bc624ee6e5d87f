#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace pivra {

// The upload settings of the settings section: "Limit upload speed", in Mbit/s. A change is
// stored and holds at once, for files in flight too.
class UploadSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool limited READ limited NOTIFY changed)
    // The cap while limited; the last one chosen (or 20) while not.
    Q_PROPERTY(int limitMbps READ limitMbps NOTIFY changed)

public:
    static constexpr int defaultMbps = 20;
    static constexpr int maxMbps = 1000;

    static UploadSettings *instance();
    static UploadSettings *create(QQmlEngine *, QJSEngine *);

    bool limited() const { return m_limited; }
    int limitMbps() const { return m_mbps; }

    // Turns the limit on (at limitMbps) or off.
    Q_INVOKABLE void setLimited(bool limited);
    // The cap, from 1 to 1000 Mbit/s (clamped).
    Q_INVOKABLE void setLimitMbps(int mbps);

Q_SIGNALS:
    void changed();

private:
    UploadSettings();
    void store();

    bool m_limited = false;
    int m_mbps = defaultMbps;
};

} // namespace pivra
