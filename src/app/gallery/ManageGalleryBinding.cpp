/*
 * Prepares two routes for their screens. The gallery route sets up services and a factory for its
 * controller; the viewer route turns its argument map into the properties of its page.
 */
#include "app/gallery/ManageGalleryBinding.h"

#include "app/gallery/GalleryImageListModel.h"
#include "app/gallery/ManageGalleryController.h"
#include "core/UserNotifier.h"
#include "data/projects/ProjectRepository.h"
#include "services/uploads/FolderWatchService.h"
#include "services/uploads/GalleryUploadService.h"

namespace pivra {

void ManageGalleryBinding::dependencies(const RouteEntry &entry)
{
    auto &registry = ServiceRegistry::instance();
    GalleryUploadService::to();
    FolderWatchService::to();
    // The factory may run after entry is gone, so it captures copies of the two fields it needs.
    registry.lazyPut<ManageGalleryController>([argument = entry.argument,
                                               parameters = entry.parameters] {
        auto &registry = ServiceRegistry::instance();
        return std::make_unique<ManageGalleryController>(
            argument, parameters, ProjectRepository::to(),
            registry.find<GalleryUploadService>(QString::fromLatin1(GalleryUploadService::tag)),
            registry.find<UserNotifier>(), ManageGalleryController::Timings());
    });
}

QVariantMap FullScreenImageViewerRoute::screenProperties(const RouteEntry &entry)
{
    const QVariantMap argument = entry.argument.toMap();
    // Stays null when the entry is missing or holds another type; a missing index starts at 0.
    auto *images = qobject_cast<GalleryImageListModel *>(argument.value(QStringLiteral("images")).value<QObject *>());
    return {{QStringLiteral("images"), QVariant::fromValue(images)},
            {QStringLiteral("startIndex"), argument.value(QStringLiteral("index")).toInt()}};
}

} // namespace pivra
