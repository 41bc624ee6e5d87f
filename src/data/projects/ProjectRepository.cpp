/*
 * Gives the rest of the program one place to ask for projects, folders, gallery images and photo
 * selections, forwarding nearly everything to an ApiProjectProvider. Only event statuses and event
 * types are cached: a valid stored answer is returned at once, otherwise the provider is asked and
 * a success is stored. The shared instance borrows the registered provider, while an instance made
 * by boundTo owns a provider tied to a QObject and disappears with it. Both kinds use the same
 * cache, so an answer fetched through one serves the other.
 */
#include "data/projects/ProjectRepository.h"

#include "core/InMemoryCacheService.h"
#include "core/Registry.h"

namespace pivra {

namespace {

// The stored answer under `key` while it is valid.
template <class T>
std::shared_ptr<const ApiResponse<T>> cached(InMemoryCacheService *cache, const QString &key)
{
    // Having no cache counts as a miss, so callers need no branch for it. A key must be read with
    // the same T it was stored with.
    if (!cache || !cache->isCacheValid(key))
        return nullptr;
    return cache->getCache<ApiResponse<T>>(key);
}

// Only a success is kept; a failure is returned but the next call asks the service again.
template <class T>
void storeSuccess(InMemoryCacheService *cache, const QString &key, const ApiResponse<T> &response)
{
    // Stores a copy of its own, so the caller remains free to change or move the response it gets.
    if (cache && response.success)
        cache->setCache<ApiResponse<T>>(key, std::make_shared<const ApiResponse<T>>(response));
}

} // namespace

// Borrows the provider, which must outlive every call made through this repository; m_ownProvider
// stays empty.
ProjectRepository::ProjectRepository(ApiProjectProvider *provider, InMemoryCacheService *cache)
    : m_provider(provider)
    , m_cache(cache)
{}

// Takes ownership of the provider. Members are initialised in the order the class declares them,
// so m_ownProvider has to be declared before m_provider, which reads it here.
ProjectRepository::ProjectRepository(std::unique_ptr<ApiProjectProvider> provider,
                                     InMemoryCacheService *cache)
    : m_ownProvider(std::move(provider))
    , m_provider(m_ownProvider.get())
    , m_cache(cache)
{}

ProjectRepository *ProjectRepository::to()
{
    return ServiceRegistry::instance().findOrPut<ProjectRepository>([] {
        auto &registry = ServiceRegistry::instance();
        // Looked up once, when the instance is created. If no cache is registered by then, this
        // repository works without one from then on, even if one is registered later.
        InMemoryCacheService *cache = registry.isRegistered<InMemoryCacheService>()
                                          ? registry.find<InMemoryCacheService>()
                                          : nullptr;
        return std::make_unique<ProjectRepository>(ApiProjectProvider::to(), cache);
    });
}

// Returns a repository whose requests are aborted when the owner is destroyed. The owner must not
// be null, because its destruction is what frees the result, and callers must not delete the
// result themselves. The order on destruction is: destroyed() aborts the requests, the helper
// child is deleted, and the child's own destroyed() deletes the repository together with its
// provider.
ProjectRepository *ProjectRepository::boundTo(QObject *owner) const
{
    auto *bound = new ProjectRepository(
        std::make_unique<ApiProjectProvider>(m_provider->client(), owner), m_cache);
    // A child goes after the owner's destroyed() signal, which is what aborts the requests.
    QObject::connect(new QObject(owner), &QObject::destroyed, [bound] { delete bound; });
    return bound;
}

// Calls without caching hand the provider's task straight back: it has already started and holds
// its own copies of the arguments, so the repository may go while the request is on its way.

// ---- projects, statuses, event types

QCoro::Task<ApiResponse<BasePaginationResponse<Project>>> ProjectRepository::getList(qint64 limit,
                                                                                     qint64 offset)
{
    // The two numbers change places: getList(20, 40) becomes list(40, 20), up to 20 projects
    // starting at offset 40. Both are qint64, so the compiler would not notice a mix-up.
    return m_provider->list(offset, limit);
}

// The cache is a service and outlives the repository, which may go with its route while a
// request is on its way: only `cache` is used after the suspension.
QCoro::Task<ApiResponse<BasePaginationResponse<EventStatus>>> ProjectRepository::getEventStatuses()
{
    using Page = BasePaginationResponse<EventStatus>;
    InMemoryCacheService *cache = m_cache;
    // A hit answers with a copy and sends no request. Calls made before the first answer arrives
    // all miss, and each sends its own request.
    if (auto stored = cached<Page>(cache, eventStatusesKey))
        co_return *stored;
    // The provider is read before the suspension, while the repository still exists. If the
    // request throws, the exception leaves here and nothing is stored.
    auto response = co_await m_provider->getEventStatuses();
    storeSuccess(cache, eventStatusesKey, response);
    co_return response;
}

QCoro::Task<ApiResponse<BasePaginationResponse<EventType>>> ProjectRepository::getEventTypes()
{
    using Page = BasePaginationResponse<EventType>;
    // The same rule as for the statuses: the local copy is needed because members may be gone
    // after the co_await.
    InMemoryCacheService *cache = m_cache;
    if (auto stored = cached<Page>(cache, eventTypesKey))
        co_return *stored;
    auto response = co_await m_provider->getEventTypes();
    storeSuccess(cache, eventTypesKey, response);
    co_return response;
}

// Projects are not cached here, so creating, changing or deleting one leaves no stored answer to
// drop.
QCoro::Task<ApiResponse<Project>> ProjectRepository::createProject(QJsonObject body)
{
    return m_provider->createProject(body);
}

QCoro::Task<ApiResponse<Project>> ProjectRepository::updateProject(QString projectId,
                                                                   QJsonObject body)
{
    return m_provider->updateProject(projectId, body);
}

QCoro::Task<ApiResponse<ServerResponse>> ProjectRepository::deleteProject(QString projectId)
{
    return m_provider->deleteProject(projectId);
}

QCoro::Task<ApiResponse<Project>> ProjectRepository::updateProjectStatus(QString projectId,
                                                                         QString statusId)
{
    return m_provider->updateProjectStatus(projectId, statusId);
}

QCoro::Task<ApiResponse<Project>> ProjectRepository::updateProjectTitle(QString projectId,
                                                                        QString title)
{
    return m_provider->updateProjectTitle(projectId, title);
}

QCoro::Task<ApiResponse<Project>> ProjectRepository::updateProjectCoverImage(QString projectId,
                                                                             QString filePath)
{
    // A file that cannot be read shows up as a TransportError when the caller awaits the task, not
    // as a failed response.
    return m_provider->uploadProjectCoverImage(projectId, filePath);
}

QCoro::Task<ApiResponse<Project>> ProjectRepository::removeProjectCoverImage(QString projectId)
{
    return m_provider->removeProjectCoverImage(projectId);
}

// ---- folders

QCoro::Task<ApiResponse<BasePaginationResponse<Gallery>>>
ProjectRepository::getGalleries(QString projectId, qint64 offset)
{
    // The provider fixes the page at 30 folders, so successive offsets are 0, 30, 60.
    return m_provider->getGalleries(projectId, offset);
}

QCoro::Task<ApiResponse<Gallery>> ProjectRepository::createGallery(GalleryRequest request)
{
    return m_provider->createGallery(request);
}

QCoro::Task<ApiResponse<Gallery>> ProjectRepository::updateGalleryName(QString galleryId,
                                                                       QString name)
{
    // The provider takes the name first and the id second, the reverse of this method. Both are
    // QString, so a swap would compile and send the name as the id.
    return m_provider->updateGalleryName(name, galleryId);
}

QCoro::Task<ApiResponse<ServerResponse>> ProjectRepository::deleteGallery(QString galleryId)
{
    return m_provider->deleteGallery(galleryId);
}

// ---- gallery images, uploads, selections

QCoro::Task<ApiResponse<BasePaginationResponse<GalleryImage>>>
ProjectRepository::getGalleryImages(QString galleryId, qint64 offset, qint64 limit)
{
    return m_provider->getGalleryImages(galleryId, offset, limit);
}

QCoro::Task<bool> ProjectRepository::deleteGalleryImages(QStringList imageIds)
{
    // False covers a refusal as well as a request without an answer; the caller cannot tell them
    // apart and gets no exception.
    return m_provider->deleteGalleryImages(imageIds);
}

QCoro::Task<bool> ProjectRepository::reorderGalleryImages(QString imageId, qint64 position)
{
    // The position is forwarded unchanged and counts from 1, so a caller holding a list index of 0
    // must pass 1.
    return m_provider->reorderGalleryImages(imageId, position);
}

QCoro::Task<ApiResponse<GalleryUploadSignedUrl>>
ProjectRepository::generateGalleryPreSignedUrl(GalleryUploadUrlRequest request)
{
    return m_provider->generateGalleryPreSignedUrl(request);
}

QCoro::Task<bool> ProjectRepository::uploadGalleryImage(QString uploadUrl, QString filePath)
{
    // Not aborted with the owner, even on a repository from boundTo. A status outside 2xx throws,
    // so false alone does not cover every failure.
    return m_provider->uploadGalleryImage(uploadUrl, filePath);
}

QCoro::Task<ApiResponse<GalleryUploadStatus>>
ProjectRepository::verifyGalleryUpload(QString tempImageId)
{
    return m_provider->verifyGalleryUpload(tempImageId);
}

QCoro::Task<ApiResponse<Gallery>> ProjectRepository::updateGalleryStatus(QString galleryId,
                                                                         bool isPublished)
{
    return m_provider->updateGalleryStatus(galleryId, isPublished);
}

QCoro::Task<ApiResponse<Gallery>>
ProjectRepository::updateGalleryWatermarkStatus(QString galleryId, bool enableWatermark)
{
    return m_provider->updateGalleryWatermarkStatus(galleryId, enableWatermark);
}

QCoro::Task<ApiResponse<Gallery>>
ProjectRepository::updateUploadImageQualityStatus(QString galleryId, bool uploadOriginal)
{
    return m_provider->updateUploadImageQualityStatus(galleryId, uploadOriginal);
}

QCoro::Task<ApiResponse<BasePaginationResponse<SelectedGalleryImage>>>
ProjectRepository::getSelectedImages(QString galleryId, qint64 offset)
{
    // Pages hold 50 entries, so the next page after offset 0 starts at 50.
    return m_provider->getSelectedImages(galleryId, offset);
}

QCoro::Task<ApiResponse<PhotoSelectionData>>
ProjectRepository::photoSelectionInfo(QString galleryId)
{
    return m_provider->photoSelectionInfo(galleryId);
}

QCoro::Task<bool> ProjectRepository::updatePhotoSelectionMaxCount(QString galleryId, qint64 count)
{
    // Only status 200 gives true here, so a 204 reads as false, unlike in uploadGalleryImage. The
    // two lock calls below follow the same rule.
    return m_provider->updatePhotoSelectionMaxCount(galleryId, count);
}

QCoro::Task<bool> ProjectRepository::updatePhotoSelectionAutoLockStatus(QString galleryId, bool on)
{
    return m_provider->updatePhotoSelectionAutoLockStatus(galleryId, on);
}

QCoro::Task<bool> ProjectRepository::updatePhotoSelectionLockStatus(QString galleryId, bool lock)
{
    return m_provider->updatePhotoSelectionLockStatus(galleryId, lock);
}

} // namespace pivra
