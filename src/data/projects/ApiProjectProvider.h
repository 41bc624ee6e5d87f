#pragma once

#include "data/api/ApiResponse.h"
#include "data/api/BasePaginationResponse.h"
#include "data/api/ServerResponse.h"
#include "data/galleries/GalleryImage.h"
#include "data/galleries/GalleryUpload.h"
#include "data/galleries/PhotoSelectionData.h"
#include "data/galleries/SelectedGalleryImage.h"
#include "data/projects/Gallery.h"
#include "data/projects/Project.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

namespace pivra {

class ApiClient;

// The service calls of projects, their folders and the images inside a gallery. Every call but
// the upload of image bytes goes through the shared ApiClient; a request that gets no answer at
// all throws TransportError to the caller (unless a call says otherwise).
//
// A provider built with an owner makes that object the owner of every request it sends: when
// the owner is destroyed (a screen's controller when its route leaves), what it still waits for
// is aborted.
//
// The coroutines copy what they need before their first suspension and do not touch the
// provider afterwards, so a provider that goes with its route never strands a call in flight.
class ApiProjectProvider
{
public:
    explicit ApiProjectProvider(ApiClient *client, QObject *owner = nullptr);

    // The registered provider, or a new one over the registered ApiClient.
    static ApiProjectProvider *to();

    ApiClient *client() const { return m_client; }
    QObject *owner() const { return m_owner; }

    // --- projects, statuses and event types
    // GET events/?offset=&limit=
    QCoro::Task<ApiResponse<BasePaginationResponse<Project>>> list(qint64 offset, qint64 limit);
    QCoro::Task<ApiResponse<BasePaginationResponse<EventStatus>>> getEventStatuses();
    QCoro::Task<ApiResponse<BasePaginationResponse<EventType>>> getEventTypes();
    QCoro::Task<ApiResponse<Project>> createProject(QJsonObject body);
    QCoro::Task<ApiResponse<Project>> updateProject(QString projectId, QJsonObject body);
    QCoro::Task<ApiResponse<ServerResponse>> deleteProject(QString projectId);
    // The status id travels as decimal text: {"status": "4"}.
    QCoro::Task<ApiResponse<Project>> updateProjectStatus(QString projectId, QString statusId);
    QCoro::Task<ApiResponse<Project>> updateProjectTitle(QString projectId, QString title);
    // PATCH as a form with the file part "cover_image". Throws TransportError before anything is
    // sent when the file cannot be read.
    QCoro::Task<ApiResponse<Project>> uploadProjectCoverImage(QString projectId, QString filePath);
    QCoro::Task<ApiResponse<Project>> removeProjectCoverImage(QString projectId);

    // --- folders
    // GET events/<id>/galleries/?offset=&limit=30
    QCoro::Task<ApiResponse<BasePaginationResponse<Gallery>>> getGalleries(QString projectId,
                                                                          qint64 offset);
    QCoro::Task<ApiResponse<Gallery>> createGallery(GalleryRequest request);
    QCoro::Task<ApiResponse<Gallery>> updateGalleryName(QString name, QString galleryId);
    QCoro::Task<ApiResponse<ServerResponse>> deleteGallery(QString galleryId);
    // One gallery as the service holds it now (its settings: upload originals, watermark...).
    QCoro::Task<ApiResponse<Gallery>> getGallery(QString galleryId);

    static constexpr qint64 galleryPageSize = 30;
    static constexpr qint64 statusPageSize = 20;
    static constexpr qint64 eventTypePageSize = 100;

    // --- gallery images
    // GET events/gallery-images?gallery_id=&offset=&limit=
    QCoro::Task<ApiResponse<BasePaginationResponse<GalleryImage>>>
    getGalleryImages(QString galleryId, qint64 offset, qint64 limit);
    // True only for status 200; catches every failure and answers false.
    QCoro::Task<bool> deleteGalleryImages(QStringList imageIds);
    // Positions count from 1. True only for status 200; catches every failure and answers false.
    QCoro::Task<bool> reorderGalleryImages(QString imageId, qint64 position);

    // --- uploads
    QCoro::Task<ApiResponse<GalleryUploadSignedUrl>>
    generateGalleryPreSignedUrl(GalleryUploadUrlRequest request);
    // PUT of the file's bytes, streamed from disk, to the pre-signed address, through a plain
    // client of its own (no token, no base address). True for 200 and 204, false for another
    // 2xx status. Throws TransportError for any other status, an unreadable file, an address
    // that is not https (plain http only on loopback) and a request without an answer.
    // Never cancelled by the owner: only the upload service, which outlives every screen, sends
    // image bytes.
    QCoro::Task<bool> uploadGalleryImage(QString uploadUrl, QString filePath);
    QCoro::Task<ApiResponse<GalleryUploadStatus>> verifyGalleryUpload(QString tempImageId);

    // --- gallery settings (PATCH events/galleries/<id>/ with one key)
    QCoro::Task<ApiResponse<Gallery>> updateGalleryStatus(QString galleryId, bool isPublished);
    QCoro::Task<ApiResponse<Gallery>> updateGalleryWatermarkStatus(QString galleryId,
                                                                   bool enableWatermark);
    QCoro::Task<ApiResponse<Gallery>> updateUploadImageQualityStatus(QString galleryId,
                                                                     bool uploadOriginal);

    // --- photo selections
    // Always 50 entries from `offset`.
    QCoro::Task<ApiResponse<BasePaginationResponse<SelectedGalleryImage>>>
    getSelectedImages(QString galleryId, qint64 offset);
    QCoro::Task<ApiResponse<PhotoSelectionData>> photoSelectionInfo(QString galleryId);
    // The flag calls test the status only: exactly 200 is true.
    QCoro::Task<bool> updatePhotoSelectionMaxCount(QString galleryId, qint64 count);
    QCoro::Task<bool> updatePhotoSelectionAutoLockStatus(QString galleryId, bool on);
    QCoro::Task<bool> updatePhotoSelectionLockStatus(QString galleryId, bool lock);

    static constexpr qint64 selectionPageSize = 50;

private:
    QCoro::Task<ApiResponse<Project>> patchProject(QString projectId, RequestBody body);
    QCoro::Task<ApiResponse<Gallery>> patchGallery(QString galleryId, QJsonObject body);
    // The request with this provider's owner.
    HttpRequest owned(HttpRequest request) const;

    ApiClient *m_client;
    QObject *m_owner; // may be null: requests nobody cancels
};

} // namespace pivra
