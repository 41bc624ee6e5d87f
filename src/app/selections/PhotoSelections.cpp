/*
 * Connects QML to the photo selection controllers and to the copy and download services, which are
 * built on first lookup. When a service's factory runs, it points the matching panel state at the
 * new service before handing it to the registry. From then on the service's signals arrive as
 * changed(), and QML reads the values again through the stored callbacks. Until that moment a
 * panel reads as hidden and empty.
 */
#include "app/selections/PhotoSelections.h"

#include "app/gallery/ManageGalleryController.h"
#include "app/kit/DesktopDirectorySelector.h"
#include "app/kit/Utils.h"
#include "app/projects/ManageProjectController.h"
#include "app/selections/PhotoSelectionController.h"
#include "core/Registry.h"
#include "core/UserNotifier.h"
#include "services/transfers/FileDownloadService.h"
#include "services/transfers/PhotoCopyService.h"

#include <QJSEngine>

namespace pivra {

// --- panels

void TransferPanelState::follow(PhotoCopyService *service)
{
    // The QPointer turns null when the service is destroyed, while the callbacks below hold a raw
    // pointer. Callers must therefore test m_service before running one.
    m_service = service;
    m_shown = [service] {
        return service->progressPanelShown();
    };
    m_progress = [service] {
        return service->copyProgress();
    };
    m_cancel = [service] {
        service->cancelCopy();
    };
    connect(service, &PhotoCopyService::copyProgressChanged, this, &TransferPanelState::changed);
    connect(service, &PhotoCopyService::progressPanelShownChanged, this,
            &TransferPanelState::changed);
    // Bindings read before the service existed hold the empty values; this makes them read again
    // without waiting for the service's next signal.
    Q_EMIT changed();
}

void TransferPanelState::follow(FileDownloadService *service)
{
    m_service = service;
    m_shown = [service] {
        return service->progressPanelShown();
    };
    m_progress = [service] {
        return service->downloadProgress();
    };
    m_cancel = [service] {
        service->cancelDownload();
    };
    connect(service, &FileDownloadService::downloadProgressChanged, this,
            &TransferPanelState::changed);
    connect(service, &FileDownloadService::progressPanelShownChanged, this,
            &TransferPanelState::changed);
    Q_EMIT changed();
}

bool TransferPanelState::shown() const
{
    // The order matters: before follow() the callback is empty, and calling an empty std::function
    // throws.
    return m_service && m_shown();
}

bool TransferPanelState::hasProgress() const
{
    return m_service && m_progress().has_value();
}

TransferProgress TransferPanelState::progressOrEmpty() const
{
    // No service and a service without progress both give a default TransferProgress, so the QML
    // getters need no null case.
    return m_service ? m_progress().value_or(TransferProgress()) : TransferProgress();
}

QString TransferPanelState::countLine() const
{
    // One copy supplies both numbers; current 3 and total 12 give "(3/12)".
    const TransferProgress p = progressOrEmpty();
    return QStringLiteral("(%1/%2)").arg(p.current()).arg(p.total());
}

void TransferPanelState::cancel()
{
    if (m_service)
        m_cancel();
}

// --- access

PhotoSelections::PhotoSelections()
    : m_copyPanel(new TransferPanelState(this))
    , m_downloadPanel(new TransferPanelState(this))
{}

PhotoSelections *PhotoSelections::instance()
{
    static auto *access = new PhotoSelections();
    return access;
}

PhotoSelections *PhotoSelections::create(QQmlEngine *, QJSEngine *)
{
    PhotoSelections *access = instance();
    // The engine would otherwise own the singleton and delete it on shutdown, leaving instance()
    // with a dangling pointer.
    QJSEngine::setObjectOwnership(access, QJSEngine::CppOwnership);
    return access;
}

void PhotoSelections::registerServices()
{
    auto &registry = ServiceRegistry::instance();
    // Stateless; permanent so that the services, which live to the end, never outlive it.
    registry.put<DirectorySelector>(std::make_unique<DesktopDirectorySelector>(), {}, true);
    const FolderOpener openFolder = [](const QString &folder) {
        Utils::openDirectoryInExplorer(folder);
    };
    registry.lazyPut<PhotoCopyService>([openFolder] {
        // Runs at the first lookup, so the notifier must be registered by then, not when
        // registerServices() is called.
        auto &registry = ServiceRegistry::instance();
        auto service = std::make_unique<PhotoCopyService>(
            registry.find<DirectorySelector>(), registry.find<UserNotifier>(), openFolder);
        // Moving the unique_ptr out later leaves the object's address unchanged, so the panel's
        // pointer stays valid.
        instance()->copyPanel()->follow(service.get());
        return service;
    });
    registry.lazyPut<FileDownloadService>([openFolder] {
        auto service = std::make_unique<FileDownloadService>(
            ServiceRegistry::instance().find<UserNotifier>(), openFolder);
        instance()->downloadPanel()->follow(service.get());
        return service;
    });
}

PhotoSelectionController *PhotoSelections::controllerFor(ManageGalleryController *gallery)
{
    // Returning early keeps other gallery kinds from creating a controller and starting its load.
    if (!gallery || !gallery->isPhotoSelectionGallery())
        return nullptr;
    PhotoSelectionController *controller = PhotoSelectionController::to(gallery->gallery());
    // The registry owns it; QML must never collect it.
    QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
    return controller;
}

ManageProjectController *PhotoSelections::projectWorkspace() const
{
    auto &registry = ServiceRegistry::instance();
    if (!registry.isRegistered<ManageProjectController>())
        return nullptr;
    auto *workspace = registry.find<ManageProjectController>();
    // QML may take ownership of a parentless object returned by an invokable, so this is set
    // before the workspace is handed out.
    QJSEngine::setObjectOwnership(workspace, QJSEngine::CppOwnership);
    return workspace;
}

} // namespace pivra
