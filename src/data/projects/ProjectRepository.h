#pragma once

#include "data/projects/ApiProjectProvider.h"

#include <memory>

namespace pivra {

// The one entry point through which controllers and services reach the project and gallery
// calls. The gallery-image, upload and selection operations are forwarded unchanged: no cache,
// no retry, no conversion.
class ProjectRepository
{
public:
    // Over a provider that someone else owns (the registered one).
    explicit ProjectRepository(ApiProjectProvider *provider);
    // Over a provider of its own, for long-lived owners that must not depend on a route.
    explicit ProjectRepository(std::unique_ptr<ApiProjectProvider> provider);

    // The registered repository, or a new one over ApiProjectProvider::to().
    static ProjectRepository *to();

    ApiProjectProvider *provider() const { return m_provider; }

    QCoro::Task<ApiResponse<BasePaginationResponse<GalleryImage>>>
    getGalleryImages(QString galleryId, qint64 offset, qint64 limit);
    QCoro::Task<bool> deleteGalleryImages(QStringList imageIds);
    QCoro::Task<bool> reorderGalleryImages(QString imageId, qint64 position);
    QCoro::Task<ApiResponse<GalleryUploadSignedUrl>>
    generateGalleryPreSignedUrl(GalleryUploadUrlRequest request);
    QCoro::Task<bool> uploadGalleryImage(QString uploadUrl, QString filePath);
    QCoro::Task<ApiResponse<GalleryUploadStatus>> verifyGalleryUpload(QString tempImageId);
    QCoro::Task<ApiResponse<Gallery>> updateGalleryStatus(QString galleryId, bool isPublished);
    QCoro::Task<ApiResponse<Gallery>> updateGalleryWatermarkStatus(QString galleryId,
                                                                   bool enableWatermark);
    QCoro::Task<ApiResponse<Gallery>> updateUploadImageQualityStatus(QString galleryId,
                                                                     bool uploadOriginal);
    QCoro::Task<ApiResponse<BasePaginationResponse<SelectedGalleryImage>>>
    getSelectedImages(QString galleryId, qint64 offset);
    QCoro::Task<ApiResponse<PhotoSelectionData>> photoSelectionInfo(QString galleryId);
    QCoro::Task<bool> updatePhotoSelectionMaxCount(QString galleryId, qint64 count);
    QCoro::Task<bool> updatePhotoSelectionAutoLockStatus(QString galleryId, bool on);
    QCoro::Task<bool> updatePhotoSelectionLockStatus(QString galleryId, bool lock);

private:
    std::unique_ptr<ApiProjectProvider> m_ownProvider;
    ApiProjectProvider *m_provider;
};

} // namespace pivra
