#pragma once

#include "core/Registry.h"
#include "services/connectivity/ReachabilityProbe.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

namespace pivra {

class NetworkStateSource;

struct ConnectivityOptions
{
    // A probe to use instead of the reachability probe at the configured address.
    using Probe = std::function<QCoro::Task<ProbeResult>()>;

    Probe probe;                                                     // empty: the configured probe
    std::chrono::milliseconds firstCheck = std::chrono::seconds(15); // the first check after start
    bool watchPlatform = true; // listen to the platform's announcements
};

// Watches the machine's network, probes whether the internet is really reachable, and when it
// is not, covers whatever is showing with "/no-connectivity". When the connection is back it
// takes the user back: to the screen below, or through a fresh start when the user had not yet
// passed the sign-in.
class ConnectivityController : public QObject, public Registrable
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered at start-up")
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY isCheckingChanged)

public:
    using Probe = ConnectivityOptions::Probe;
    using Options = ConnectivityOptions;

    explicit ConnectivityController(Options options = {}, QObject *parent = nullptr);
    ~ConnectivityController() override;

    static ConnectivityController *to();

    // Subscribes to the platform's announcements and arms the first check.
    void onInit() override;
    void onClose() override;

    bool isConnected() const { return m_isConnected; }
    bool isChecking() const { return m_isChecking; }

    // The check the user sees: isChecking is true while it runs.
    QCoro::Task<bool> checkInternet();
    // For the screen's button.
    Q_INVOKABLE void retry();

    // The service did not answer although the probe may have: shown as not connected until the
    // next successful probe, which then runs the pending callback.
    void reportServiceUnreachable();

    // Pushes "/no-connectivity" and runs `callback` once when the connection comes back.
    static void openWithCallback(std::function<void()> callback);

    // The screen reports an attempt to go back; a refused one starts a check.
    Q_INVOKABLE void onPopInvokedWithResult(bool didPop, const QVariant &result = {});

    // A platform announcement with the current kinds of connection.
    void onConnectivityChanged(const QStringList &kinds);

Q_SIGNALS:
    void isConnectedChanged();
    void isCheckingChanged();

private:
    QCoro::Task<bool> checkConnectionToInternet(QStringList kinds);
    void handleNoInternet();
    void handleConnectivityRestored();
    QStringList currentKinds() const;
    void setConnected(bool connected);
    void setChecking(bool checking);

    Options m_options;
    NetworkStateSource *m_source = nullptr;
    QTimer m_firstCheckTimer;
    bool m_isConnected = true;
    bool m_isChecking = false;
    std::optional<std::function<void()>> m_pendingCallback;
};

} // namespace pivra
