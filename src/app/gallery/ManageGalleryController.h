#pragma once

#include "app/gallery/GalleryFolderWatch.h"
#include "app/gallery/GalleryImageListModel.h"
#include "app/gallery/PendingUploadListModel.h"
#include "core/DebouncerPlus.h"
#include "core/Registry.h"
#include "data/api/BasePaginationResponse.h"
#include "data/projects/Gallery.h"
#include "services/uploads/UploadProgress.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace pivra {

class GalleryUploadService;
class ProjectRepository;
class UserNotifier;

// The gallery screen (route "/project/manage-gallery"): the gallery's images, loaded page by
// page; their selection, deletion and order; the gallery's three settings; the hand-over of
// dropped files to the upload queue, and a mirror of the queue's state for the screen. One
// controller per visit of the route.
class ManageGalleryController : public QObject, public Registrable
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the gallery route")

    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool initialLoadComplete READ initialLoadComplete NOTIFY isLoadingChanged)
    Q_PROPERTY(bool hasGallery READ hasGallery CONSTANT)
    Q_PROPERTY(QString galleryId READ galleryId CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(int galleryType READ galleryTypeNumber CONSTANT)
    Q_PROPERTY(bool isAiGallery READ isAiGallery CONSTANT)
    Q_PROPERTY(bool isPhotoSelectionGallery READ isPhotoSelectionGallery CONSTANT)
    Q_PROPERTY(int selectedNavIndex READ selectedNavIndex NOTIFY selectedNavIndexChanged)

    Q_PROPERTY(bool isPublished READ isPublished NOTIFY settingsChanged)
    Q_PROPERTY(bool enableWatermark READ enableWatermark NOTIFY settingsChanged)
    Q_PROPERTY(bool uploadOriginal READ uploadOriginal NOTIFY settingsChanged)
    // A setting change is waiting for the service's answer; the switches wait with it.
    Q_PROPERTY(bool settingsBusy READ settingsBusy NOTIFY settingsBusyChanged)

    Q_PROPERTY(QStringList selectedImageIds READ selectedImageIds NOTIFY selectedImageIdsChanged)
    Q_PROPERTY(pivra::GalleryImageListModel *uploadedImages READ uploadedImages CONSTANT)
    Q_PROPERTY(pivra::GalleryImageListModel *newlyUploadedImages READ newlyUploadedImages CONSTANT)
    // A page of images is being fetched.
    Q_PROPERTY(bool isPageLoading READ isPageLoading NOTIFY isPageLoadingChanged)
    // Why the last page of images could not be loaded; empty while nothing failed.
    Q_PROPERTY(QString imagesError READ imagesError NOTIFY imagesErrorChanged)
    // Drives the turning refresh icon: runs while a page request is out.
    Q_PROPERTY(bool paginationAnimating READ paginationAnimating NOTIFY paginationAnimatingChanged)

    Q_PROPERTY(pivra::PendingUploadListModel *pendingUploads READ pendingUploads CONSTANT)
    Q_PROPERTY(int selectedPendingCount READ selectedPendingCount NOTIFY selectedPendingUploadsChanged)
    Q_PROPERTY(bool hasUploadProgress READ hasUploadProgress NOTIFY uploadProgressChanged)
    Q_PROPERTY(pivra::UploadProgress uploadProgress READ uploadProgressOrEmpty NOTIFY uploadProgressChanged)
    Q_PROPERTY(bool isUploading READ isUploading NOTIFY isUploadingChanged)
    Q_PROPERTY(bool isUploadPaused READ isUploadPaused NOTIFY isUploadingChanged)
    // This gallery is the one the upload queue works (or last worked) for.
    Q_PROPERTY(bool activeUploadingGallery READ isActiveUploadingGallery NOTIFY activeUploadingGalleryChanged)
    // The folder this gallery watches for new pictures.
    Q_PROPERTY(pivra::GalleryFolderWatch *folderWatch READ folderWatch CONSTANT)

public:
    static constexpr const char *routeName = "/project/manage-gallery";
    static constexpr const char *viewerRouteName = "/project/manage-gallery/viewer";
    static constexpr int pageLimit = 100;

    // The pauses of the image paging; tests shorten them.
    struct Timings
    {
        std::chrono::milliseconds pagePause{300};     // between two page requests
        std::chrono::milliseconds refreshDelay{1000}; // before fetching newly uploaded images
        std::chrono::milliseconds quietTime{5000};    // of the newly-uploaded debouncer
        std::chrono::milliseconds maxWait{10000};     // of the newly-uploaded debouncer
    };

    // `argument` and `parameters` are the route's; a Gallery argument opens that gallery.
    ManageGalleryController(QVariant argument, QVariantMap parameters,
                            ProjectRepository *repository, GalleryUploadService *uploadService,
                            UserNotifier *notifier, Timings timings, QObject *parent = nullptr);
    ~ManageGalleryController() override;

    // Opens the gallery screen for a folder of a project.
    static void openGallery(const Gallery &gallery, GalleryTypes type);

    void onInit() override;

    bool isLoading() const { return m_isLoading; }
    bool initialLoadComplete() const { return m_initialLoadComplete; }
    bool hasGallery() const { return m_hasGallery; }
    const Gallery &gallery() const { return m_gallery; }
    QString galleryId() const { return m_gallery.id.value_or(QString()); }
    QString title() const;
    GalleryTypes galleryType() const { return m_galleryType; }
    int galleryTypeNumber() const { return pivra::galleryTypeNumber(m_galleryType); }
    bool isAiGallery() const { return m_galleryType == GalleryTypes::aiGallery; }
    bool isPhotoSelectionGallery() const
    {
        return m_galleryType == GalleryTypes::photoSelectionGallery;
    }
    int selectedNavIndex() const { return m_selectedNavIndex; }

    bool isPublished() const { return m_isPublished; }
    bool enableWatermark() const { return m_enableWatermark; }
    bool uploadOriginal() const { return m_uploadOriginal; }
    bool settingsBusy() const { return m_settingsBusy; }

    QStringList selectedImageIds() const { return m_selection.ids(); }
    GalleryImageListModel *uploadedImages() const { return m_uploadedImages; }
    GalleryImageListModel *newlyUploadedImages() const { return m_newlyUploadedImages; }
    bool isPageLoading() const { return m_imagesPage.isLoading; }
    bool paginationAnimating() const { return m_paginationAnimating; }
    QString imagesError() const { return m_imagesError; }
    // "Try again" after a failed page: the paging goes on from where it stopped.
    Q_INVOKABLE void retryImages();

    PendingUploadListModel *pendingUploads() const { return m_pendingUploads; }
    QList<DbPendingUploads> selectedPendingUploads() const { return m_selectedPendingUploads; }
    int selectedPendingCount() const { return int(m_selectedPendingUploads.size()); }
    bool hasUploadProgress() const { return m_uploadProgress.has_value(); }
    std::optional<UploadProgress> uploadProgress() const { return m_uploadProgress; }
    UploadProgress uploadProgressOrEmpty() const { return m_uploadProgress.value_or(UploadProgress()); }
    bool isUploading() const { return m_isUploading; }
    bool isUploadPaused() const { return !m_isUploading; }
    GalleryFolderWatch *folderWatch() const { return m_folderWatch; }

    // --- sections
    Q_INVOKABLE void onNavItemSelected(int index);
    Q_INVOKABLE void showHelp();

    // --- images
    // Fetches the images uploaded since the last full load (the refresh button, and the end
    // of an upload run through the debouncer).
    Q_INVOKABLE void paginateUploadedImages();
    // One page: the next one, or with `force` the one after the last known total.
    QCoro::Task<> fetchUploadedImagesByBatch(bool force = false);
    void stopFetchPagination();
    void setLoadingState();
    void fetchNewlyUploadedImages();
    Q_INVOKABLE void toggleImageSelection(const QString &imageId);
    Q_INVOKABLE void deleteSelectedImages();
    Q_INVOKABLE void reorderImages(int oldIndex, int newIndex);
    // Opens the full-screen viewer over one of this screen's image lists.
    Q_INVOKABLE void openImageViewer(pivra::GalleryImageListModel *images, int index);

    // --- settings: a switch moves once the service took the change; a refused change (or no
    // answer) leaves it where it was, with a notice that says why.
    Q_INVOKABLE void togglePublishStatus();
    Q_INVOKABLE void toggleWatermarkStatus();
    Q_INVOKABLE void toggleUploadImageQuality();

    // --- uploads
    Q_INVOKABLE void onFilesDropped(const QStringList &paths);
    Q_INVOKABLE void resumeUploads();
    // Pause while a run goes on, otherwise resume.
    Q_INVOKABLE void toggleUploadingStatus();
    Q_INVOKABLE bool isActiveUploadingGallery() const;
    Q_INVOKABLE void togglePendingUploadSelection(qint64 recordId);
    Q_INVOKABLE void deleteSelectedPendingUploads();
    // Removes the queued files that are missing on disk or that the service refused.
    Q_INVOKABLE void removeUnavailablePendingUploads();

Q_SIGNALS:
    void isLoadingChanged();
    void selectedNavIndexChanged();
    void settingsChanged();
    void settingsBusyChanged();
    void selectedImageIdsChanged();
    void isPageLoadingChanged();
    void paginationAnimatingChanged();
    void imagesErrorChanged();
    void selectedPendingUploadsChanged();
    void uploadProgressChanged();
    void isUploadingChanged();
    void activeUploadingGalleryChanged();

private:
    enum class Setting { Published, Watermark, UploadOriginal };
    // The gallery's field behind each switch.
    static std::optional<bool> Gallery::*galleryField(Setting setting);

    void initialise();
    // The last page asked for reached the end of the gallery's images.
    bool allImagesLoaded() const;
    QCoro::Task<> paginate();
    QCoro::Task<> deleteImages(QStringList ids);
    // Sends the new position; a refused or unanswered change puts the image back at `previousRow`.
    QCoro::Task<> sendReorder(QString imageId, qint64 position, int previousRow);
    QCoro::Task<> toggleSetting(Setting setting);
    static QString settingFailureText(Setting setting, bool value);
    void setSettingsBusy(bool busy);
    void updateWorkspaceFolder();
    static QString missingFilesText(int missing);

    void subscribeToUploadService();
    QList<DbPendingUploads> ownRecords(const QList<DbPendingUploads> &records) const;
    void setPageLoading(bool loading);
    void setImagesError(const QString &error);
    void setPaginationAnimating(bool running);
    void setIsUploading(bool uploading);
    void setUploadProgress(std::optional<UploadProgress> progress);
    void updateUploadingTile();
    bool settingValue(Setting setting) const;
    void setSettingValue(Setting setting, bool value);

    ProjectRepository *m_repository;
    GalleryUploadService *m_uploadService;
    UserNotifier *m_notifier;
    Timings m_timings;
    QVariant m_argument;
    QVariantMap m_parameters;

    bool m_isLoading = true;
    bool m_initialLoadComplete = false;
    QString m_imagesError;
    bool m_resumingWalk = false; // the walk through the images goes on after a failure
    bool m_hasGallery = false;
    Gallery m_gallery;
    GalleryTypes m_galleryType = GalleryTypes::digitalGallery;
    int m_selectedNavIndex = 0;
    bool m_enableWatermark = false;
    bool m_uploadOriginal = true;
    bool m_isPublished = true;
    bool m_settingsBusy = false;

    // The ticked images; both image lists read it.
    GalleryImageSelection m_selection;
    GalleryImageListModel *m_uploadedImages;
    GalleryImageListModel *m_newlyUploadedImages;
    BasePaginationResponse<GalleryImage> m_imagesPage;
    bool m_paginationAnimating = false;

    PendingUploadListModel *m_pendingUploads;
    QList<DbPendingUploads> m_selectedPendingUploads;
    std::optional<UploadProgress> m_uploadProgress;
    bool m_isUploading = false;

    DebouncerPlus m_newImagesDebouncer;
    GalleryFolderWatch *m_folderWatch;
};

} // namespace pivra
