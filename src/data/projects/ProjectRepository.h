#pragma once

#include "data/projects/ApiProjectProvider.h"

#include <memory>

namespace pivra {

class InMemoryCacheService;

// The one entry point through which controllers and services reach the project and gallery
// calls. Everything is forwarded unchanged (no retry, no conversion) except the statuses and
// event types, which change rarely and are kept in the in-memory cache: a successful answer is
// stored and served for the cache's lifetime, a failed one is never stored.
class ProjectRepository
{
public:
    static inline const QString eventStatusesKey = QStringLiteral("event_statuses");
    static inline const QString eventTypesKey = QStringLiteral("event_types");

    // Over a provider that someone else owns (the registered one). Without a cache the statuses
    // and types are asked for every time.
    explicit ProjectRepository(ApiProjectProvider *provider, InMemoryCacheService *cache = nullptr);
    // Over a provider of its own, for long-lived owners that must not depend on a route.
    explicit ProjectRepository(std::unique_ptr<ApiProjectProvider> provider,
                               InMemoryCacheService *cache = nullptr);

    // The registered repository, or a new one over ApiProjectProvider::to() and the registered
    // cache service.
    static ProjectRepository *to();

    // A repository over the same client and cache whose requests belong to `owner`: when the
    // owner is destroyed, the requests it still waits for are aborted. The owner owns it too; it
    // is deleted only after the owner's destruction has aborted those requests.
    ProjectRepository *boundTo(QObject *owner) const;

    ApiProjectProvider *provider() const { return m_provider; }

    // --- projects, statuses, event types
    QCoro::Task<ApiResponse<BasePaginationResponse<Project>>> getList(qint64 limit, qint64 offset);
    QCoro::Task<ApiResponse<BasePaginationResponse<EventStatus>>> getEventStatuses();
    QCoro::Task<ApiResponse<BasePaginationResponse<EventType>>> getEventTypes();
    QCoro::Task<ApiResponse<Project>> createProject(QJsonObject body);
    QCoro::Task<ApiResponse<Project>> updateProject(QString projectId, QJsonObject body);
    QCoro::Task<ApiResponse<ServerResponse>> deleteProject(QString projectId);
    QCoro::Task<ApiResponse<Project>> updateProjectStatus(QString projectId, QString statusId);
    QCoro::Task<ApiResponse<Project>> updateProjectTitle(QString projectId, QString title);
    QCoro::Task<ApiResponse<Project>> updateProjectCoverImage(QString projectId, QString filePath);
    QCoro::Task<ApiResponse<Project>> removeProjectCoverImage(QString projectId);

    // --- folders
    QCoro::Task<ApiResponse<BasePaginationResponse<Gallery>>> getGalleries(QString projectId,
                                                                          qint64 offset);
    QCoro::Task<ApiResponse<Gallery>> createGallery(GalleryRequest request);
    QCoro::Task<ApiResponse<Gallery>> updateGalleryName(QString galleryId, QString name);
    QCoro::Task<ApiResponse<ServerResponse>> deleteGallery(QString galleryId);

    // --- gallery images, uploads, selections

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
    InMemoryCacheService *m_cache = nullptr; // a service: outlives every caller
};

} // namespace pivra
