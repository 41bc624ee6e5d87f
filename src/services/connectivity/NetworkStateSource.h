#pragma once

#include <QObject>
#include <QStringList>

namespace pivra {

// The platform's announcements of network changes (Qt's network information). Tries the
// platform's default back end, then the GLib one; without either it announces nothing and
// the periodic check still runs.
class NetworkStateSource : public QObject
{
    Q_OBJECT
public:
    explicit NetworkStateSource(QObject *parent = nullptr);

    bool isAvailable() const { return m_available; }
    // The current kinds of connection ("ethernet", "wifi", "mobile", "bluetooth", "other",
    // "none"), or "unknown" without a back end.
    QStringList currentKinds() const;

Q_SIGNALS:
    void changed(const QStringList &kinds);

private:
    bool m_available = false;
};

} // namespace pivra
