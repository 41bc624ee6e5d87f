/*
 * Presents one gallery's share of a FolderWatchService and passes commands on to it. The watch's
 * state is not copied here: the getters ask the service on each call, and changed() tells readers
 * to ask again. Starting goes from chooseFolder() through the picker to watchFolder(), which also
 * serves callers that already have a folder. The service may be null, so its use is guarded
 * throughout.
 */
#include "app/gallery/GalleryFolderWatch.h"

#include "app/kit/Utils.h"
#include "core/Async.h"
#include "core/UserNotifier.h"
#include "services/uploads/FolderWatchService.h"

#include <QCoro/QCoroSignal>
#include <QUrl>

namespace pivra {

GalleryFolderWatch::GalleryFolderWatch(QString galleryId, FolderWatchService *service,
                                       UserNotifier *notifier, std::function<bool()> downscale,
                                       QObject *parent)
    : QObject(parent)
    , m_galleryId(std::move(galleryId))
    , m_service(service)
    , m_notifier(notifier)
    , m_downscale(std::move(downscale))
{
    if (!m_service)
        return;
    // The service's signals carry a gallery id; those for other galleries are dropped here, so
    // readers do not refresh for nothing.
    const auto ifThisGallery = [this](const QString &galleryId) {
        if (galleryId == m_galleryId)
            Q_EMIT changed();
    };
    connect(m_service, &FolderWatchService::statusChanged, this, ifThisGallery);
    connect(m_service, &FolderWatchService::watchStarted, this, ifThisGallery);
    connect(m_service, &FolderWatchService::watchStopped, this, ifThisGallery);
}

bool GalleryFolderWatch::watching() const
{
    return m_service && m_service->isWatching(m_galleryId);
}

QString GalleryFolderWatch::folder() const
{
    // There is no status without a service or when the service has none for this gallery; the
    // folder is then empty. The getters below fall back in the same way to false, 0 or no lines.
    const auto status = m_service ? m_service->status(m_galleryId) : std::nullopt;
    return status ? status->folder : QString();
}

bool GalleryFolderWatch::recursive() const
{
    const auto status = m_service ? m_service->status(m_galleryId) : std::nullopt;
    return status && status->recursive;
}

bool GalleryFolderWatch::paused() const
{
    const auto status = m_service ? m_service->status(m_galleryId) : std::nullopt;
    return status && status->paused;
}

int GalleryFolderWatch::sent() const
{
    const auto status = m_service ? m_service->status(m_galleryId) : std::nullopt;
    return status ? status->sent : 0;
}

int GalleryFolderWatch::waiting() const
{
    const auto status = m_service ? m_service->status(m_galleryId) : std::nullopt;
    return status ? status->waiting : 0;
}

QStringList GalleryFolderWatch::lines() const
{
    const auto status = m_service ? m_service->status(m_galleryId) : std::nullopt;
    return status ? status->lines : QStringList();
}

void GalleryFolderWatch::chooseFolder(bool includeSubFolders)
{
    if (available())
        fireAndForget(pickAndWatch(includeSubFolders), "choosing a folder to watch");
}

QCoro::Task<> GalleryFolderWatch::pickAndWatch(bool includeSubFolders)
{
    // The gallery screen can go away while the picker is open, taking this object with it.
    QPointer<GalleryFolderWatch> self(this);
    FilePickRequest *request =
        FilePickRequest::open(QUrl(QStringLiteral("qrc:/Pivra/FolderPickerDialog.qml")),
                              QString::fromLatin1(pickerTitle), {}, false);
    // The request answers exactly once, also when navigation removes the picker.
    const auto paths =
        co_await qCoro(request, &FilePickRequest::finished, std::chrono::milliseconds(-1));
    // An empty optional means no answer came, an empty list that no folder was chosen; first()
    // needs both ruled out.
    if (!self || !paths || paths->isEmpty())
        co_return;
    watchFolder(paths->first(), includeSubFolders);
}

bool GalleryFolderWatch::watchFolder(const QString &folder, bool includeSubFolders)
{
    // This can be called without chooseFolder(), so availability is tested again before m_service
    // is used.
    if (!available())
        return false;
    QString why;
    // The choice is asked at the moment of starting; without a function to ask, down-scaling is
    // on.
    const bool downscale = m_downscale ? m_downscale() : true;
    if (!m_service->startWatching(m_galleryId, folder, includeSubFolders, downscale, &why)) {
        if (m_notifier)
            m_notifier->showError(QStringLiteral("This folder cannot be watched: ") + why);
        return false;
    }
    Q_EMIT changed();
    return true;
}

void GalleryFolderWatch::stopWatching()
{
    if (m_service)
        m_service->stopWatching(m_galleryId);
    // Emitted even without a service; an additional changed() costs readers only another read.
    Q_EMIT changed();
}

void GalleryFolderWatch::setDownscale(bool downscale)
{
    // m_downscale is asked only when a watch starts, so a later change has to be passed on here.
    if (m_service)
        m_service->setDownscale(m_galleryId, downscale);
}

} // namespace pivra
