#include "data/projects/ProjectRepository.h"

#include "core/Registry.h"

namespace pivra {

ProjectRepository::ProjectRepository(ApiProjectProvider *provider)
    : m_provider(provider)
{}

ProjectRepository::ProjectRepository(std::unique_ptr<ApiProjectProvider> provider)
    : m_ownProvider(std::move(provider))
    , m_provider(m_ownProvider.get())
{}

ProjectRepository *ProjectRepository::to()
{
    return ServiceRegistry::instance().findOrPut<ProjectRepository>(
        [] { return std::make_unique<ProjectRepository>(ApiProjectProvider::to()); });
}

// Forwarders: the provider is taken before the first suspension and the repository is not
// touched after it.

QCoro::Task<ApiResponse<BasePaginationResponse<GalleryImage>>>
ProjectRepository::getGalleryImages(QString galleryId, qint64 offset, qint64 limit)
{
    auto result = co_await m_provider->getGalleryImages(galleryId, offset, limit);
    co_return result;
}

QCoro::Task<bool> ProjectRepository::deleteGalleryImages(QStringList imageIds)
{
    auto result = co_await m_provider->deleteGalleryImages(imageIds);
    co_return result;
}

QCoro::Task<bool> ProjectRepository::reorderGalleryImages(QString imageId, qint64 position)
{
    auto result = co_await m_provider->reorderGalleryImages(imageId, position);
    co_return result;
}

QCoro::Task<ApiResponse<GalleryUploadSignedUrl>>
ProjectRepository::generateGalleryPreSignedUrl(GalleryUploadUrlRequest request)
{
    auto result = co_await m_provider->generateGalleryPreSignedUrl(request);
    co_return result;
}

QCoro::Task<bool> ProjectRepository::uploadGalleryImage(QString uploadUrl, QString filePath)
{
    auto result = co_await m_provider->uploadGalleryImage(uploadUrl, filePath);
    co_return result;
}

QCoro::Task<ApiResponse<GalleryUploadStatus>>
ProjectRepository::verifyGalleryUpload(QString tempImageId)
{
    auto result = co_await m_provider->verifyGalleryUpload(tempImageId);
    co_return result;
}

QCoro::Task<ApiResponse<Gallery>> ProjectRepository::updateGalleryStatus(QString galleryId,
                                                                         bool isPublished)
{
    auto result = co_await m_provider->updateGalleryStatus(galleryId, isPublished);
    co_return result;
}

QCoro::Task<ApiResponse<Gallery>>
ProjectRepository::updateGalleryWatermarkStatus(QString galleryId, bool enableWatermark)
{
    auto result = co_await m_provider->updateGalleryWatermarkStatus(galleryId, enableWatermark);
    co_return result;
}

QCoro::Task<ApiResponse<Gallery>>
ProjectRepository::updateUploadImageQualityStatus(QString galleryId, bool uploadOriginal)
{
    auto result = co_await m_provider->updateUploadImageQualityStatus(galleryId, uploadOriginal);
    co_return result;
}

QCoro::Task<ApiResponse<BasePaginationResponse<SelectedGalleryImage>>>
ProjectRepository::getSelectedImages(QString galleryId, qint64 offset)
{
    auto result = co_await m_provider->getSelectedImages(galleryId, offset);
    co_return result;
}

QCoro::Task<ApiResponse<PhotoSelectionData>>
ProjectRepository::photoSelectionInfo(QString galleryId)
{
    auto result = co_await m_provider->photoSelectionInfo(galleryId);
    co_return result;
}

QCoro::Task<bool> ProjectRepository::updatePhotoSelectionMaxCount(QString galleryId, qint64 count)
{
    auto result = co_await m_provider->updatePhotoSelectionMaxCount(galleryId, count);
    co_return result;
}

QCoro::Task<bool> ProjectRepository::updatePhotoSelectionAutoLockStatus(QString galleryId, bool on)
{
    auto result = co_await m_provider->updatePhotoSelectionAutoLockStatus(galleryId, on);
    co_return result;
}

QCoro::Task<bool> ProjectRepository::updatePhotoSelectionLockStatus(QString galleryId, bool lock)
{
    auto result = co_await m_provider->updatePhotoSelectionLockStatus(galleryId, lock);
    co_return result;
}

} // namespace pivra
