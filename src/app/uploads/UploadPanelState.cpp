/*
 * Presents the upload service that the tracker currently names to the QML upload panel. follow
 * moves the signal connections from one service to the next, and the watched signals all end in
 * the single signal changed, after which the values can be read again. The getters keep no copies:
 * they ask the service at each call and give false, zero or empty text when there is none. tryNow
 * and cancel pass the user's commands the other way and do nothing without a service.
 */
#include "app/uploads/UploadPanelState.h"

#include "services/uploads/GalleryUploadService.h"

#include <QJSEngine>

namespace pivra {

UploadPanelState::UploadPanelState()
{
    auto *tracker = GalleryUploadServiceTracker::instance();
    connect(tracker, &GalleryUploadServiceTracker::serviceChanged, this,
            [this, tracker] { follow(tracker->service()); });
    // Picks up a service that was set before this object existed, for which serviceChanged will
    // not be emitted again.
    follow(tracker->service());
}

UploadPanelState *UploadPanelState::instance()
{
    // Created on first use and never deleted, so no destructor runs during static destruction at
    // exit.
    static auto *state = new UploadPanelState();
    return state;
}

UploadPanelState *UploadPanelState::create(QQmlEngine *, QJSEngine *)
{
    UploadPanelState *state = instance();
    // Without this the QML engine would take ownership of the object returned by create and delete
    // it, leaving instance() with a dangling pointer.
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
    return state;
}

void UploadPanelState::follow(GalleryUploadService *service)
{
    // Drops the earlier service's connections; otherwise it would go on triggering changed, and
    // following the same service twice would emit it twice.
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_service = service;
    if (service) {
        m_connections << connect(service, &GalleryUploadService::uploadProgressChanged, this,
                                 &UploadPanelState::changed)
                      << connect(service, &GalleryUploadService::progressPanelShownChanged, this,
                                 &UploadPanelState::changed)
                      << connect(service, &GalleryUploadService::waitingForConnectionChanged,
                                 this, &UploadPanelState::changed)
                      << connect(service, &GalleryUploadService::paceTextChanged, this,
                                 &UploadPanelState::changed)
                      << connect(service, &QObject::destroyed, this, &UploadPanelState::changed);
    }
    // Emitted for a null service too, so that the panel clears what it showed.
    Q_EMIT changed();
}

bool UploadPanelState::shown() const
{
    return m_service && m_service->progressPanelShown();
}

bool UploadPanelState::hasProgress() const
{
    return m_service && m_service->hasUploadProgress();
}

QString UploadPanelState::fileName() const
{
    // While waiting, the notice takes the place of the file name, and statusLine shows the
    // countdown.
    if (waitingForConnection())
        return QStringLiteral("Waiting for the connection");
    return m_service ? m_service->uploadProgressOrEmpty().fileName() : QString();
}

QString UploadPanelState::status() const
{
    return m_service ? m_service->uploadProgressOrEmpty().status() : QString();
}

int UploadPanelState::current() const
{
    return m_service ? m_service->uploadProgressOrEmpty().current() : 0;
}

int UploadPanelState::total() const
{
    return m_service ? m_service->uploadProgressOrEmpty().total() : 0;
}

double UploadPanelState::progress() const
{
    return m_service ? m_service->uploadProgressOrEmpty().progress() : 0.0;
}

// With 12 seconds left on file 3 of 10 this gives "Next try in 12 s (3/10)".
// waitingForConnection() is true only when a service is set, so m_service needs no check of its
// own in that branch.
QString UploadPanelState::statusLine() const
{
    // The panel is narrow: the countdown gets the second line.
    const QString state = waitingForConnection()
                              ? QStringLiteral("Next try in %1 s").arg(m_service->retryInSeconds())
                              : status();
    return QStringLiteral("%1 (%2/%3)").arg(state).arg(current()).arg(total());
}

bool UploadPanelState::waitingForConnection() const
{
    return m_service && m_service->isWaitingForConnection();
}

QString UploadPanelState::paceLine() const
{
    // Empty while waiting, when the countdown is shown instead of a pace.
    return m_service && !waitingForConnection() ? m_service->paceLine() : QString();
}

void UploadPanelState::tryNow()
{
    if (m_service)
        m_service->tryNow();
}

void UploadPanelState::cancel()
{
    if (m_service)
        m_service->cancelUpload();
}

} // namespace pivra
