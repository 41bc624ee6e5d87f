/*
 * Drives the management screen of one gallery: paging its images, ticking, deleting and reordering
 * them, switching its settings and mirroring the shared upload service for this gallery's files.
 * The constructor reads the route argument and subscribes to the service; onInit then starts
 * loading on a later turn of the event loop. Images arrive in a walk of page fetches that ends in
 * stopFetchPagination, and finished uploads start a further fetch through a debouncer. Requests
 * run as coroutines that may outlive the screen, so they check a QPointer to the controller after
 * waiting, before they touch its state.
 */
#include "app/gallery/ManageGalleryController.h"

#include "app/kit/AppDialogs.h"
#include "app/navigation/Navigator.h"
#include "app/projects/ManageProjectController.h"
#include "app/startup/FileOpenRequests.h"
#include "core/Async.h"
#include "core/Logging.h"
#include "core/TextUtils.h"
#include "core/UserNotifier.h"
#include "data/projects/ProjectRepository.h"
#include "services/uploads/FolderWatchService.h"
#include "services/uploads/GalleryUploadService.h"

#include <QPointer>

namespace pivra {
namespace {

// There is no default, so a compiler can warn about a kind that was added but not handled here.
QString kindText(GalleryTypes type)
{
    switch (type) {
    case GalleryTypes::aiGallery:
        return QStringLiteral("AI Delivery");
    case GalleryTypes::photoSelectionGallery:
        return QStringLiteral("Photo Selections");
    case GalleryTypes::digitalGallery:
        break;
    }
    return QStringLiteral("Digital Gallery");
}

// Compares the exact stored type instead of asking for a conversion. An empty argument has no
// type, so it fails here and the screen is treated as having no gallery.
bool isGallery(const QVariant &argument)
{
    return argument.metaType() == QMetaType::fromType<Gallery>();
}

} // namespace

ManageGalleryController::ManageGalleryController(QVariant argument, QVariantMap parameters,
                                                 ProjectRepository *repository,
                                                 GalleryUploadService *uploadService,
                                                 UserNotifier *notifier, Timings timings,
                                                 QObject *parent)
    : QObject(parent)
    , m_repository(repository->boundTo(this))
    , m_uploadService(uploadService)
    , m_notifier(notifier)
    , m_timings(timings)
    , m_argument(std::move(argument))
    , m_parameters(std::move(parameters))
    , m_uploadedImages(new GalleryImageListModel(this))
    , m_newlyUploadedImages(new GalleryImageListModel(this))
    , m_pendingUploads(new PendingUploadListModel(this))
    , m_newImagesDebouncer(timings.quietTime, timings.maxWait)
{
    // Both lists follow one selection, so an image shown in both is ticked in both. The selection
    // is a member and the lists are child objects, so on destruction the selection goes first and
    // the lists see a null QPointer.
    m_uploadedImages->setSelection(&m_selection);
    m_newlyUploadedImages->setSelection(&m_selection);
    connect(&m_selection, &GalleryImageSelection::changed, this,
            &ManageGalleryController::selectedImageIdsChanged);
    // Loading counts as running from the start, which keeps retryImages and paginateUploadedImages
    // from starting a second walk beside the first. With count and offset at 0 allImagesLoaded is
    // already true, so the first fetch gets past that check only because the list is empty.
    m_imagesPage.count = 0;
    m_imagesPage.limit = pageLimit;
    m_imagesPage.offset = 0;
    m_imagesPage.isLoading = true;

    // The gallery is read now: the screen's title and kind never change during the visit. A
    // gallery without an id cannot be listed, so it counts as no gallery.
    if (isGallery(m_argument)) {
        m_gallery = m_argument.value<Gallery>();
        m_hasGallery = m_gallery.id && !m_gallery.id->isEmpty();
    }
    // The kind travels as a number in text form, the counterpart of what openGallery puts in the
    // parameters.
    m_galleryType = galleryTypeFromNumber(
        TextUtils::parseInt(m_parameters.value(QStringLiteral("type")).toString()));

    // The watch service exists once the gallery route has registered it.
    FolderWatchService *watches = nullptr;
    if (m_hasGallery && ServiceRegistry::instance().isRegistered<FolderWatchService>(
                            QString::fromLatin1(FolderWatchService::tag)))
        watches = ServiceRegistry::instance().find<FolderWatchService>(
            QString::fromLatin1(FolderWatchService::tag));
    // The callback reads the gallery when it is called, so it gives the present upload choice and
    // not the one from when the screen opened. An unset uploadOriginal means downscaling.
    m_folderWatch = new GalleryFolderWatch(
        m_hasGallery ? galleryId() : QString(), watches, m_notifier,
        [this] { return !m_gallery.uploadOriginal.value_or(false); }, this);

    // Has to follow the reading of the gallery: ownRecords gives an empty list while m_hasGallery
    // is false, so the first snapshot would miss this gallery's files.
    subscribeToUploadService();
    // Files opened with the program from the desktop go to this gallery's upload area.
    auto &registry = ServiceRegistry::instance();
    if (m_hasGallery && registry.isRegistered<FileOpenRequests>())
        connect(registry.find<FileOpenRequests>(), &FileOpenRequests::filesOpened, this,
                &ManageGalleryController::onFilesDropped);
}

ManageGalleryController::~ManageGalleryController() = default;

void ManageGalleryController::openGallery(const Gallery &gallery, GalleryTypes type)
{
    Navigator::instance()->toNamed(
        QString::fromLatin1(routeName), QVariant::fromValue(gallery),
        {{QStringLiteral("type"), QString::number(pivra::galleryTypeNumber(type))}});
}

QString ManageGalleryController::title() const
{
    return kindText(m_galleryType) + QStringLiteral(" : ") + m_gallery.name.value_or(QString());
}

// The controller is the context object of the queued call, so Qt drops the call if the controller
// is destroyed before it runs.
void ManageGalleryController::onInit()
{
    // Runs while the route is being opened: the work (and any dialog it opens) starts on the
    // next turn of the event loop, once the route is on the stack.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_hasGallery) {
                initialise();
                return;
            }
            // The screen stays on its loading indicator behind the dialog.
            AppDialogs::show({.message = QStringLiteral("Gallery not found"),
                              .title = QStringLiteral("Sorry!")});
        },
        Qt::QueuedConnection);
}

// --- upload service mirror

void ManageGalleryController::subscribeToUploadService()
{
    if (!m_uploadService)
        return;
    GalleryUploadService *service = m_uploadService;
    // Start from the service's current state, so a screen opened during a run shows it.
    m_pendingUploads->setRecords(ownRecords(service->pendingUploads()));
    m_selectedPendingUploads = ownRecords(service->selectedUploads());
    m_pendingUploads->setSelected(m_selectedPendingUploads);
    m_uploadProgress = service->uploadProgress();
    m_isUploading = service->isUploading();
    updateUploadingTile();

    connect(service, &GalleryUploadService::pendingUploadsChanged, this,
            [this](const QList<DbPendingUploads> &pending) {
                m_pendingUploads->setRecords(ownRecords(pending));
            });
    connect(service, &GalleryUploadService::selectedUploadsChanged, this,
            [this](const QList<DbPendingUploads> &selected) {
                m_selectedPendingUploads = ownRecords(selected);
                m_pendingUploads->setSelected(m_selectedPendingUploads);
                Q_EMIT selectedPendingUploadsChanged();
            });
    connect(service, &GalleryUploadService::uploadProgressChanged, this,
            [this](const UploadProgress &progress) { setUploadProgress(progress); });
    connect(service, &GalleryUploadService::isUploadingChanged, this,
            &ManageGalleryController::setIsUploading);
    // The same progress may belong to this gallery or to another once the current id changes, so
    // the tile is worked out again even though no new progress came.
    connect(service, &GalleryUploadService::currentGalleryIdChanged, this, [this] {
        updateUploadingTile();
        Q_EMIT activeUploadingGalleryChanged();
    });
    // Every screen of the run's gallery hears that it ended, whichever screen opened last.
    connect(service, &GalleryUploadService::runFinished, this, [this](const QString &runGallery) {
        if (m_hasGallery && runGallery == galleryId())
            fetchNewlyUploadedImages();
    });
    // A long run (a watched folder that keeps filling) shows its pictures as they arrive; the
    // debouncer turns the stream of uploads into a fetch every few seconds.
    connect(service, &GalleryUploadService::fileUploaded, this, [this, service] {
        if (m_hasGallery && service->currentGalleryId() == galleryId())
            fetchNewlyUploadedImages();
    });
}

QList<DbPendingUploads>
ManageGalleryController::ownRecords(const QList<DbPendingUploads> &records) const
{
    // The queue's list belongs to the gallery it last loaded or uploaded to; this screen shows
    // (and lets the user tick and remove) only its own gallery's files.
    QList<DbPendingUploads> own;
    if (!m_hasGallery)
        return own;
    const QString id = galleryId();
    for (const DbPendingUploads &record : records) {
        if (record.galleryId == id)
            own.append(record);
    }
    return own;
}

void ManageGalleryController::setIsUploading(bool uploading)
{
    if (m_isUploading == uploading)
        return;
    m_isUploading = uploading;
    Q_EMIT isUploadingChanged();
}

void ManageGalleryController::setUploadProgress(std::optional<UploadProgress> progress)
{
    m_uploadProgress = std::move(progress);
    updateUploadingTile();
    Q_EMIT uploadProgressChanged();
}

void ManageGalleryController::updateUploadingTile()
{
    // Only this gallery's run sends one of this gallery's files.
    const bool sending = m_uploadProgress && isActiveUploadingGallery() &&
                         m_uploadProgress->status() == QStringLiteral("Uploading");
    m_pendingUploads->setUploadingFileName(sending ? m_uploadProgress->fileName() : QString());
}

// --- opening

void ManageGalleryController::initialise()
{
    // Unset settings count as off. After this the copies change only through setSettingValue, once
    // the service has accepted a change.
    m_isPublished = m_gallery.isPublished.value_or(false);
    m_enableWatermark = m_gallery.enableWatermark.value_or(false);
    m_uploadOriginal = m_gallery.uploadOriginal.value_or(false);
    Q_EMIT settingsChanged();

    // The queue is loaded before the counts further down are taken, since those read
    // m_pendingUploads, which the handler of pendingUploadsChanged fills.
    const QString id = galleryId();
    // Records whose files are missing stay listed; nothing is offered before the list is read.
    if (m_uploadService)
        m_uploadService->loadPendingUploadsForGallery(id);

    fireAndForget(fetchUploadedImagesByBatch(), "loading gallery images");
    m_isLoading = true;
    Q_EMIT isLoadingChanged();

    // Offering to resume a run that is sending this gallery's files right now makes no sense.
    const bool runningHere =
        m_uploadService && m_uploadService->isUploading() && m_uploadService->isActiveGallery(id);
    if (runningHere)
        return;
    const int missing = m_pendingUploads->missingCount();
    // With 10 records, 2 missing and 3 failed, 5 are waiting and the dialog appears. With only the
    // 2 missing left, waiting is 0 and a snackbar reports them. The subtraction needs the missing
    // and failed counts not to overlap, or a record is taken off twice.
    const int waiting = m_pendingUploads->count() - missing - m_pendingUploads->failedCount();
    if (waiting > 0) {
        QString message = QStringLiteral("Continue uploading images?");
        if (missing > 0)
            message += QStringLiteral("\n\n") + missingFilesText(missing);
        QPointer<ManageGalleryController> self(this);
        AppDialogs::show({.message = message,
                          .title = QStringLiteral("You have pending uploads"),
                          .isDismissible = false,
                          .positiveButtonText = QStringLiteral("Resume Uploading"),
                          .negativeButtonText = QStringLiteral("Not now"),
                          .onClickPositive = [self] {
                              if (self)
                                  self->resumeUploads();
                          }});
    } else if (missing > 0 && m_notifier) {
        m_notifier->showSnackbar(missingFilesText(missing), QStringLiteral("Pending Uploads"));
    }
}

QString ManageGalleryController::missingFilesText(int missing)
{
    if (missing == 1)
        return QStringLiteral("1 queued file is missing (a disconnected drive or a moved folder?). "
                              "It stays in the queue under Uploads, where you can remove it, and "
                              "is sent once it can be found again.");
    return QStringLiteral("%1 queued files are missing (a disconnected drive or a moved folder?). "
                          "They stay in the queue under Uploads, where you can remove them, and "
                          "are sent once they can be found again.")
        .arg(missing);
}

// --- sections

void ManageGalleryController::onNavItemSelected(int index)
{
    if (index < 0 || index == m_selectedNavIndex)
        return;
    m_selectedNavIndex = index;
    Q_EMIT selectedNavIndexChanged();
}

void ManageGalleryController::showHelp()
{
    if (m_notifier)
        m_notifier->showSnackbar(QStringLiteral("Help documentation coming soon"), {});
}

// --- image paging

void ManageGalleryController::setPageLoading(bool loading)
{
    // isLoading is also the lock on the walk: paginateUploadedImages and retryImages refuse to
    // start while it is set.
    if (m_imagesPage.isLoading == loading)
        return;
    m_imagesPage.isLoading = loading;
    Q_EMIT isPageLoadingChanged();
}

void ManageGalleryController::setPaginationAnimating(bool running)
{
    if (m_paginationAnimating == running)
        return;
    m_paginationAnimating = running;
    Q_EMIT paginationAnimatingChanged();
}

// Fetches one page and, if it held images, starts a separate task for the next one after a short
// pause. The task ends after its own page, so awaiting it does not mean that the walk is over;
// stopFetchPagination marks that.
QCoro::Task<> ManageGalleryController::fetchUploadedImagesByBatch(bool force)
{
    if (allImagesLoaded() && !m_uploadedImages->isEmpty() && !force) {
        stopFetchPagination();
        co_return;
    }
    setPaginationAnimating(true);
    // A forced fetch starts at the known total: with 250 images known, offset 250 is the first one
    // added since.
    const qint64 offset = force ? m_imagesPage.count : m_imagesPage.nextOffset();

    QPointer<ManageGalleryController> self(this);
    ApiResponse<BasePaginationResponse<GalleryImage>> response;
    bool answered = true;
    try {
        response = co_await m_repository->getGalleryImages(galleryId(), offset, m_imagesPage.limit);
    } catch (const std::exception &e) {
        // No answer at all: the paging ends here, showing what was loaded.
        qCWarning(lcApi) << "gallery images could not be fetched:" << e.what();
        answered = false;
    }
    if (!self)
        co_return;
    setPaginationAnimating(false);
    if (!answered || !response.data) {
        // What was loaded stays; the screen says the rest is missing instead of looking complete.
        setImagesError(
            !answered ? QStringLiteral("The service could not be reached.")
                      : response.messageOr(QStringLiteral("The service did not send the images.")));
        stopFetchPagination();
        co_return;
    }
    setImagesError(QString());

    const BasePaginationResponse<GalleryImage> &page = *response.data;
    m_imagesPage.count = page.count;
    // A limit of 0 must not be kept: with a count and offset of 250, allImagesLoaded would compare
    // 250 < 250 and not see the end.
    m_imagesPage.limit = page.limit > 0 ? page.limit : qint64(pageLimit);
    m_imagesPage.offset = page.offset;
    // The full list takes the page in either case. Its images count as new uploads only once the
    // first walk has ended, which stopFetchPagination records even when that walk ended in a
    // failure.
    m_uploadedImages->append(page.results);
    // A walk taken up again after a failure brings images that were there all along.
    if (m_initialLoadComplete && !m_resumingWalk)
        m_newlyUploadedImages->append(page.results);

    // An empty page ends the walk whatever total the service reports, so a count that is too high
    // cannot keep it fetching forever.
    const bool hadResults = !page.results.isEmpty();
    co_await delay(m_timings.pagePause);
    if (!self)
        co_return;
    if (hadResults)
        fireAndForget(fetchUploadedImagesByBatch(), "loading gallery images");
    else
        stopFetchPagination();
}

void ManageGalleryController::setImagesError(const QString &error)
{
    if (m_imagesError == error)
        return;
    m_imagesError = error;
    Q_EMIT imagesErrorChanged();
}

// Acts only on a shown error with no walk running. The loading flag goes up before the fetch, so
// uploads that finish meanwhile cannot start a second walk, and m_resumingWalk keeps the pages out
// of the new uploads until stopFetchPagination clears it.
void ManageGalleryController::retryImages()
{
    if (m_imagesPage.isLoading || !m_hasGallery || m_imagesError.isEmpty())
        return;
    setImagesError(QString());
    setPageLoading(true);
    m_resumingWalk = true;
    fireAndForget(fetchUploadedImagesByBatch(), "loading gallery images");
}

// Judges by the last page received. With a limit of 100, a count of 250 and offset 200 give 250 <
// 300, so all is loaded. A count of 200 at offset 100 gives 200 < 200, so one more fetch follows
// even though that page was the last.
bool ManageGalleryController::allImagesLoaded() const
{
    return m_imagesPage.count < m_imagesPage.offset + m_imagesPage.limit;
}

// Ends a walk, whether at the last page, on an empty one or after a failure. Only the first call
// also clears m_isLoading; later fetches show themselves through the page loading and animation
// flags instead.
void ManageGalleryController::stopFetchPagination()
{
    m_resumingWalk = false;
    setPaginationAnimating(false);
    setPageLoading(false);
    if (!m_initialLoadComplete) {
        m_initialLoadComplete = true;
        setLoadingState();
    }
}

void ManageGalleryController::setLoadingState()
{
    m_isLoading = false;
    Q_EMIT isLoadingChanged();
}

void ManageGalleryController::fetchNewlyUploadedImages()
{
    // While the list is still being paged through, the paging reaches the new images anyway.
    if (!allImagesLoaded())
        return;
    QPointer<ManageGalleryController> self(this);
    m_newImagesDebouncer.call([self] {
        if (self)
            self->paginateUploadedImages();
    });
}

void ManageGalleryController::paginateUploadedImages()
{
    // The check works because paginate sets the loading flag before its first wait, so two calls
    // in a row start one fetch. The flag comes down again in stopFetchPagination, not in paginate.
    if (m_imagesPage.isLoading || !m_hasGallery)
        return;
    fireAndForget(paginate(), "fetching newly uploaded images");
}

QCoro::Task<> ManageGalleryController::paginate()
{
    setPaginationAnimating(true);
    setPageLoading(true);
    QPointer<ManageGalleryController> self(this);
    co_await delay(m_timings.refreshDelay);
    if (!self)
        co_return;
    co_await fetchUploadedImagesByBatch(true);
}

// --- selection, deletion, order

void ManageGalleryController::toggleImageSelection(const QString &imageId)
{
    m_selection.toggle(imageId);
}

void ManageGalleryController::deleteSelectedImages()
{
    if (m_selection.isEmpty())
        return;
    fireAndForget(deleteImages(m_selection.ids()), "deleting gallery images");
}

// Takes the ids by value: the coroutine needs the list after its wait, and the selection may have
// changed by then. Images ticked during the deletion keep their ticks.
QCoro::Task<> ManageGalleryController::deleteImages(QStringList ids)
{
    UserNotifier *notifier = m_notifier; // outlives this screen
    if (notifier)
        notifier->showOverlay(QStringLiteral("Deleting images..."));
    QPointer<ManageGalleryController> self(this);
    // The overlay is dismissed before self is checked, because it has to go even when the screen
    // was closed during the request.
    const bool deleted = co_await m_repository->deleteGalleryImages(ids);
    if (notifier)
        notifier->dismissOverlay();
    if (!self || !deleted)
        co_return;

    if (notifier)
        notifier->showSnackbar(QStringLiteral("%1 images deleted").arg(ids.size()), {});
    const QSet<QString> gone(ids.cbegin(), ids.cend());
    // With 250 known and 3 rows removed the total becomes 247, which is the offset the next forced
    // fetch uses. The rows removed are counted, not the ids sent, so an id that was not in the
    // list does not shift the offset.
    const int removed = m_uploadedImages->removeIds(gone);
    // The known total shrinks with the list, so the next fetch of new images starts right
    // after the last image that is still there.
    m_imagesPage.count = qMax<qint64>(0, m_imagesPage.count - removed);
    m_newlyUploadedImages->removeIds(gone);
    // The ticks go last: by then the rows have left both lists, so the selection's signal has no
    // rows to repaint.
    m_selection.remove(gone);
}

// Moves the tile at once and asks the service afterwards; sendReorder undoes the move if it is
// refused. With 5 images, dragging row 1 to index 9 is held at target 4 and sent as position 5,
// since the positions sent start at 1.
void ManageGalleryController::reorderImages(int oldIndex, int newIndex)
{
    const int n = m_uploadedImages->count();
    if (oldIndex == newIndex || oldIndex < 0 || oldIndex >= n)
        return;
    const QString imageId = m_uploadedImages->imageIdAt(oldIndex);
    // Positions after the image has been taken out: 0 ... n - 1.
    const int target = qBound(0, newIndex, n - 1);
    m_uploadedImages->move(oldIndex, target);
    fireAndForget(sendReorder(imageId, target + 1, oldIndex), "reordering gallery images");
}

QCoro::Task<> ManageGalleryController::sendReorder(QString imageId, qint64 position,
                                                   int previousRow)
{
    UserNotifier *notifier = m_notifier;
    if (notifier)
        notifier->showOverlay(QStringLiteral("Reordering images..."));
    QPointer<ManageGalleryController> self(this);
    const bool done = co_await m_repository->reorderGalleryImages(imageId, position);
    if (notifier)
        notifier->dismissOverlay();
    if (done)
        co_return;
    qCWarning(lcApi).noquote() << "the service did not take the new position of" << imageId;
    if (!self)
        co_return;
    // The grid shows the order the service holds: the image goes back where it was.
    for (int row = 0; row < m_uploadedImages->count(); ++row) {
        // Looks the image up again by id, because rows may have been added or removed during the
        // request. If it was deleted meanwhile, no row matches. The clamp covers a list that has
        // become too short for previousRow.
        if (m_uploadedImages->imageIdAt(row) == imageId) {
            m_uploadedImages->move(row, qBound(0, previousRow, m_uploadedImages->count() - 1));
            break;
        }
    }
    if (notifier)
        notifier->showError(QStringLiteral("The new order of the images was not saved."));
}

// The viewer browses the very list of this screen, not a copy, so later pages and deletions reach
// it too. The pointer is stored as a QObject, the type the viewer's route reads back before
// casting.
void ManageGalleryController::openImageViewer(GalleryImageListModel *images, int index)
{
    if (!images || index < 0 || index >= images->count())
        return;
    Navigator::instance()->toNamed(
        QString::fromLatin1(viewerRouteName),
        QVariantMap{{QStringLiteral("images"), QVariant::fromValue<QObject *>(images)},
                    {QStringLiteral("index"), index}});
}

// --- settings

std::optional<bool> Gallery::*ManageGalleryController::galleryField(Setting setting)
{
    // Gives a pointer to a member, so toggleSetting can copy the one changed field from the
    // service's answer without a branch per setting there.
    switch (setting) {
    case Setting::Published:
        return &Gallery::isPublished;
    case Setting::Watermark:
        return &Gallery::enableWatermark;
    case Setting::UploadOriginal:
        break;
    }
    return &Gallery::uploadOriginal;
}

bool ManageGalleryController::settingValue(Setting setting) const
{
    switch (setting) {
    case Setting::Published:
        return m_isPublished;
    case Setting::Watermark:
        return m_enableWatermark;
    case Setting::UploadOriginal:
        return m_uploadOriginal;
    }
    return false;
}

void ManageGalleryController::setSettingValue(Setting setting, bool value)
{
    switch (setting) {
    case Setting::Published:
        m_isPublished = value;
        break;
    case Setting::Watermark:
        m_enableWatermark = value;
        break;
    case Setting::UploadOriginal:
        m_uploadOriginal = value;
        break;
    }
    Q_EMIT settingsChanged();
}

void ManageGalleryController::togglePublishStatus()
{
    fireAndForget(toggleSetting(Setting::Published), "publishing a gallery");
}

void ManageGalleryController::toggleWatermarkStatus()
{
    fireAndForget(toggleSetting(Setting::Watermark), "switching the watermark");
}

void ManageGalleryController::toggleUploadImageQuality()
{
    fireAndForget(toggleSetting(Setting::UploadOriginal), "switching the upload quality");
}

// The value is the state that was asked for, not the present one: Published with true gives "The
// gallery was not published".
QString ManageGalleryController::settingFailureText(Setting setting, bool value)
{
    switch (setting) {
    case Setting::Published:
        return value ? QStringLiteral("The gallery was not published")
                     : QStringLiteral("The gallery was not unpublished");
    case Setting::Watermark:
        return value ? QStringLiteral("The watermark was not turned on")
                     : QStringLiteral("The watermark was not turned off");
    case Setting::UploadOriginal:
        break;
    }
    return value ? QStringLiteral("Uploading original images was not turned on")
                 : QStringLiteral("Uploading original images was not turned off");
}

void ManageGalleryController::setSettingsBusy(bool busy)
{
    if (m_settingsBusy == busy)
        return;
    m_settingsBusy = busy;
    Q_EMIT settingsBusyChanged();
}

QCoro::Task<> ManageGalleryController::toggleSetting(Setting setting)
{
    // One change at a time: the switches wait for the service's answer.
    if (!m_hasGallery || m_settingsBusy)
        co_return;
    const bool value = !settingValue(setting);
    // Raised before the request is sent, the busy flag turns away a second switch, even a
    // different one, until the answer is in.
    setSettingsBusy(true);
    const QString id = galleryId();
    ProjectRepository *repository = m_repository;
    QPointer<ManageGalleryController> self(this);

    ApiResponse<Gallery> response;
    // Stays null unless a transport failure was caught, which separates silence from an answer
    // that refuses the change.
    QString noAnswer;
    try {
        switch (setting) {
        case Setting::Published:
            response = co_await repository->updateGalleryStatus(id, value);
            break;
        case Setting::Watermark:
            response = co_await repository->updateGalleryWatermarkStatus(id, value);
            break;
        case Setting::UploadOriginal:
            response = co_await repository->updateUploadImageQualityStatus(id, value);
            break;
        }
    } catch (const TransportError &e) {
        noAnswer = e.message();
    }
    if (!self)
        co_return;
    setSettingsBusy(false);

    if (noAnswer.isNull() && response.success && response.data) {
        // The switch moves now, to what the service holds.
        const auto field = galleryField(setting);
        // Copies the one field the service confirmed and leaves the rest of m_gallery alone. The
        // switch takes its value from the answer, not from the request, so if true was asked for
        // and the answer holds false, it shows false. An unset field counts as off.
        m_gallery.*field = (*response.data).*field;
        setSettingValue(setting, (m_gallery.*field).value_or(false));
        updateWorkspaceFolder();
        // A watched folder queues its next files with the new choice.
        if (setting == Setting::UploadOriginal)
            m_folderWatch->setDownscale(!m_gallery.uploadOriginal.value_or(false));
        if (setting == Setting::Published && m_notifier)
            m_notifier->showSnackbar(m_isPublished ? QStringLiteral("Gallery published")
                                                   : QStringLiteral("Gallery unpublished"),
                                     {});
        co_return;
    }
    // The switch stays where it was; a switch that the user flipped follows the value again.
    Q_EMIT settingsChanged();
    const QString why = !noAnswer.isNull()
                            ? QStringLiteral("the service did not answer (%1)").arg(noAnswer)
                            : response.messageOr(response.error ? response.error->message()
                                                                : QStringLiteral("Unknown error"));
    if (m_notifier)
        m_notifier->showError(settingFailureText(setting, value) + QStringLiteral(": ") + why);
}

void ManageGalleryController::updateWorkspaceFolder()
{
    // The project workspace below this screen opens the gallery from its own copy of it.
    auto &registry = ServiceRegistry::instance();
    if (registry.isRegistered<ManageProjectController>())
        registry.find<ManageProjectController>()->updateFolder(m_gallery);
}

// --- uploads

void ManageGalleryController::onFilesDropped(const QStringList &paths)
{
    if (paths.isEmpty() || !m_hasGallery || !m_uploadService)
        return;
    // The files keep this gallery's choice, whatever other screens are opened during the run.
    const bool downscale = !m_gallery.uploadOriginal.value_or(false);
    fireAndForget(m_uploadService->uploadFiles(paths, galleryId(), downscale),
                  "uploading dropped files");
}

// Serves the dialog shown on opening and toggleUploadingStatus alike. It passes only the gallery's
// id, with no file list and no downscale choice, unlike onFilesDropped.
void ManageGalleryController::resumeUploads()
{
    if (!m_hasGallery || !m_uploadService)
        return;
    fireAndForget(m_uploadService->resumeUploads(galleryId()), "resuming uploads");
}

void ManageGalleryController::toggleUploadingStatus()
{
    // m_isUploading is the mirrored state of the whole service, so the cancel branch is also taken
    // while another gallery's files are being sent.
    if (m_isUploading) {
        if (m_uploadService)
            m_uploadService->cancelUpload();
    } else {
        resumeUploads();
    }
}

bool ManageGalleryController::isActiveUploadingGallery() const
{
    return m_uploadService && m_hasGallery && m_uploadService->isActiveGallery(galleryId());
}

void ManageGalleryController::togglePendingUploadSelection(qint64 recordId)
{
    if (!m_uploadService)
        return;
    // Looks the record up in this screen's list, which ownRecords has filtered, so an id from
    // another gallery does nothing. The tick is not set here; it is taken over when the service
    // emits selectedUploadsChanged.
    if (const auto record = m_pendingUploads->recordWithId(recordId))
        m_uploadService->toggleSelection(*record);
}

void ManageGalleryController::deleteSelectedPendingUploads()
{
    if (m_uploadService)
        m_uploadService->deleteSelectedUploads();
}

void ManageGalleryController::removeUnavailablePendingUploads()
{
    if (!m_uploadService)
        return;
    // Collected first, because a deletion may come back through pendingUploadsChanged and replace
    // the list being walked. Missing and failed records are the ones initialise leaves out of its
    // waiting count, so files still waiting are kept.
    QList<DbPendingUploads> unavailable;
    for (const DbPendingUploads &record : m_pendingUploads->records()) {
        if (record.fileMissing || record.isFailed())
            unavailable.append(record);
    }
    m_uploadService->deleteUploads(unavailable);
}

} // namespace pivra
