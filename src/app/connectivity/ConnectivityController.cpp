/*
 * Timer, platform announcement, retry and refused back action all lead to
 * checkConnectionToInternet(), the one place that runs the probe. The result sets isConnected
 * first and then opens or leaves "/no-connectivity". A callback from openWithCallback() waits in
 * m_pendingCallback until a successful probe finds that route on top. The controller may be
 * destroyed while a probe is awaited, so the coroutines test a QPointer before touching members
 * again.
 */
#include "app/connectivity/ConnectivityController.h"

#include "app/connectivity/AppController.h"
#include "app/navigation/Navigator.h"
#include "core/AppSettings.h"
#include "core/Async.h"
#include "core/Logging.h"
#include "services/connectivity/NetworkStateSource.h"
#include "services/uploads/GalleryUploadService.h"

#include <QPointer>

namespace pivra {
namespace {

const QString noConnectivityRoute = QStringLiteral("/no-connectivity");

QCoro::Task<ProbeResult> probeConfiguredAddress()
{
    // The probe is a local of this coroutine, so awaiting here keeps it alive until it has
    // answered. The address is read anew for each probe.
    ReachabilityProbe probe(AppSettings::current().probeUrl);
    auto result = co_await probe.probe();
    co_return result;
}

} // namespace

ConnectivityController::ConnectivityController(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // Calling an empty function would throw std::bad_function_call, which
    // checkConnectionToInternet() would take for a lost connection.
    if (!m_options.probe)
        m_options.probe = &probeConfiguredAddress;
    m_firstCheckTimer.setSingleShot(true);
    connect(&m_firstCheckTimer, &QTimer::timeout, this,
            [this] { fireAndForget(checkInternet(), "connectivity check"); });
}

ConnectivityController::~ConnectivityController() = default;

ConnectivityController *ConnectivityController::to()
{
    return ServiceRegistry::instance().findOrPut<ConnectivityController>(
        [] { return std::make_unique<ConnectivityController>(); });
}

void ConnectivityController::onInit()
{
    if (m_options.watchPlatform) {
        m_source = new NetworkStateSource(this);
        connect(m_source, &NetworkStateSource::changed, this,
                &ConnectivityController::onConnectivityChanged);
    }
    // The screen refuses the window's back action; a refusal starts a check.
    connect(Navigator::instance(), &Navigator::userBackRefused, this, [this](const QString &route) {
        // Refusals on other routes are ignored here.
        if (route == noConnectivityRoute)
            onPopInvokedWithResult(false);
    });
    m_firstCheckTimer.setInterval(m_options.firstCheck);
    m_firstCheckTimer.start();
}

void ConnectivityController::onClose()
{
    m_firstCheckTimer.stop();
}

QStringList ConnectivityController::currentKinds() const
{
    return m_source ? m_source->currentKinds() : QStringList{QStringLiteral("unknown")};
}

void ConnectivityController::setConnected(bool connected)
{
    // The flag starts as true, so a first successful probe returns here; only a change from false
    // to true wakes the uploads.
    if (m_isConnected == connected)
        return;
    m_isConnected = connected;
    Q_EMIT isConnectedChanged();
    // An upload run waiting for the connection need not wait out its countdown.
    if (connected) {
        if (GalleryUploadService *uploads = GalleryUploadServiceTracker::instance()->service())
            uploads->tryNow();
    }
}

void ConnectivityController::setChecking(bool checking)
{
    if (m_isChecking == checking)
        return;
    m_isChecking = checking;
    Q_EMIT isCheckingChanged();
}

void ConnectivityController::onConnectivityChanged(const QStringList &kinds)
{
    qCDebug(lcNet) << "network changed:" << kinds;
    fireAndForget(checkConnectionToInternet(kinds), "connectivity check");
}

QCoro::Task<bool> ConnectivityController::checkInternet()
{
    QPointer<ConnectivityController> self(this);
    setChecking(true);
    const bool connected = co_await checkConnectionToInternet(currentKinds());
    if (!self)
        co_return connected;
    setChecking(false);
    co_return connected;
}

void ConnectivityController::retry()
{
    fireAndForget(checkInternet(), "connectivity check");
}

// The kinds play no part in the answer: a network can be up without reaching the internet, so the
// probe decides.
QCoro::Task<bool> ConnectivityController::checkConnectionToInternet(QStringList)
{
    QPointer<ConnectivityController> self(this);
    ProbeResult result;
    try {
        result = co_await m_options.probe();
    } catch (const std::exception &e) {
        // A probe that throws counts as unreachable, and its message goes to the log below.
        result.reachable = false;
        result.failure = QString::fromLocal8Bit(e.what());
    }
    if (!self)
        co_return result.reachable;
    if (result.reachable) {
        setConnected(true);
        handleConnectivityRestored();
        co_return true;
    }
    qCDebug(lcNet).noquote() << QStringLiteral("ConnectivityController Error: ") + result.failure;
    handleNoInternet();
    co_return false;
}

void ConnectivityController::reportServiceUnreachable()
{
    qCDebug(lcNet) << "the service did not answer";
    // Changes the flag only and opens no route; the next successful probe sets it back.
    setConnected(false);
}

void ConnectivityController::handleNoInternet()
{
    setConnected(false);
    // Repeated failures would otherwise stack the same screen several times.
    if (Navigator::instance()->currentRoute() != noConnectivityRoute)
        Navigator::instance()->toNamed(noConnectivityRoute);
}

void ConnectivityController::handleConnectivityRestored()
{
    auto *navigator = Navigator::instance();
    // With another screen on top there is nothing to leave, and a pending callback stays stored.
    if (navigator->currentRoute() != noConnectivityRoute)
        return;
    if (!m_pendingCallback) {
        const QStringList names = navigator->routeNames();
        // With "/login" below "/no-connectivity" there are two names, so index 0 gives "/login"
        // and the app starts afresh. With a single name the result is empty and back() is called.
        const QString previous = names.size() >= 2 ? names.at(names.size() - 2) : QString();
        if (previous == u"/splash" || previous == u"/login") {
            AppController::refreshApp();
            return;
        }
    } else {
        const auto callback = std::move(*m_pendingCallback);
        // Emptied before the call, so the callback runs once and one stored during the call is not
        // wiped.
        m_pendingCallback.reset();
        callback();
    }
    navigator->back();
}

void ConnectivityController::openWithCallback(std::function<void()> callback)
{
    Navigator::instance()->toNamed(noConnectivityRoute);
    // Replaces a callback that is still waiting, which then never runs.
    to()->m_pendingCallback = std::move(callback);
}

void ConnectivityController::onPopInvokedWithResult(bool didPop, const QVariant &)
{
    if (!didPop)
        fireAndForget(checkInternet(), "connectivity check");
}

} // namespace pivra
