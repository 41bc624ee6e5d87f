#include "services/uploads/GalleryUploadService.h"

#include "core/Async.h"
#include "core/Logging.h"
#include "core/UserNotifier.h"
#include "data/api/ApiClient.h"
#include "data/api/ApiError.h"
#include "data/galleries/MediaType.h"
#include "data/projects/ProjectRepository.h"
#include "services/uploads/DbController.h"
#include "services/uploads/ImageConverter.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QFileInfo>

namespace pivra {
namespace {

constexpr const char *galleryImageExists = "GALLERY_IMAGE_EXISTS";
// Recording yields to the event loop after this many files, so a long drop never freezes the
// window while it is written down.
constexpr int recordsPerSlice = 64;

bool isExistingFile(const std::optional<QString> &path)
{
    return path && !path->isEmpty() && QFileInfo(*path).isFile();
}

// Deletes a down-scaled copy when the step that sent it ends, whether it succeeded, was refused
// or threw.
class CopyCleanup
{
public:
    explicit CopyCleanup(std::optional<QString> path)
        : m_path(std::move(path))
    {}
    ~CopyCleanup()
    {
        if (m_path && !QFile::remove(*m_path) && QFileInfo::exists(*m_path))
            qCWarning(lcUpload).noquote() << "cannot delete the upload copy" << *m_path;
    }
    CopyCleanup(const CopyCleanup &) = delete;
    CopyCleanup &operator=(const CopyCleanup &) = delete;

private:
    std::optional<QString> m_path;
};

} // namespace

// --- tracker

GalleryUploadServiceTracker *GalleryUploadServiceTracker::instance()
{
    // Never destroyed: front ends may ask for it until the very end of the process.
    static auto *tracker = new GalleryUploadServiceTracker();
    return tracker;
}

void GalleryUploadServiceTracker::setService(GalleryUploadService *service)
{
    if (m_service == service)
        return;
    m_service = service;
    Q_EMIT serviceChanged();
}

// --- service

GalleryUploadService::GalleryUploadService(std::unique_ptr<ProjectRepository> repository,
                                           DbController *database, UserNotifier *notifier,
                                           QObject *parent)
    : QObject(parent)
    , m_repository(std::move(repository))
    , m_database(database)
    , m_notifier(notifier)
{}

GalleryUploadService::~GalleryUploadService()
{
    auto *tracker = GalleryUploadServiceTracker::instance();
    if (tracker->service() == this)
        tracker->setService(nullptr);
}

GalleryUploadService *GalleryUploadService::to()
{
    return ServiceRegistry::instance().findOrPut<GalleryUploadService>(
        [] {
            // The service owns its repository: it outlives every route, and a run must never
            // call into a repository that went with the screen that created it.
            auto repository = std::make_unique<ProjectRepository>(
                std::make_unique<ApiProjectProvider>(ApiClient::to()));
            return std::make_unique<GalleryUploadService>(
                std::move(repository), DbController::to(),
                ServiceRegistry::instance().find<UserNotifier>());
        },
        QString::fromLatin1(tag));
}

void GalleryUploadService::onInit()
{
    GalleryUploadServiceTracker::instance()->setService(this);
}

void GalleryUploadService::onClose()
{
    removeGlobalOverlay();
    auto *tracker = GalleryUploadServiceTracker::instance();
    if (tracker->service() == this)
        tracker->setService(nullptr);
}

// --- state

void GalleryUploadService::notify(const QString &message, const QString &title)
{
    qCInfo(lcUpload).noquote() << title + QStringLiteral(": ") + message;
    if (m_notifier)
        m_notifier->showSnackbar(message, title);
}

void GalleryUploadService::setIsUploading(bool value)
{
    if (m_isUploading == value)
        return;
    m_isUploading = value;
    Q_EMIT isUploadingChanged(value);
}

void GalleryUploadService::setIsCancelled(bool value)
{
    if (m_isCancelled == value)
        return;
    m_isCancelled = value;
    Q_EMIT isCancelledChanged(value);
}

void GalleryUploadService::setCurrentGalleryId(const QString &galleryId)
{
    if (m_currentGalleryId == galleryId)
        return;
    m_currentGalleryId = galleryId;
    Q_EMIT currentGalleryIdChanged(galleryId);
}

void GalleryUploadService::setDownscaleBeforeUpload(bool downscale)
{
    if (m_downscaleBeforeUpload == downscale)
        return;
    m_downscaleBeforeUpload = downscale;
    Q_EMIT downscaleBeforeUploadChanged(downscale);
}

void GalleryUploadService::setUploadProgress(UploadProgress progress)
{
    m_uploadProgress = progress;
    Q_EMIT uploadProgressChanged(progress);
}

void GalleryUploadService::removePending(qint64 id)
{
    const auto removed =
        m_pendingUploads.removeIf([id](const DbPendingUploads &r) { return r.id == id; });
    if (removed > 0)
        Q_EMIT pendingUploadsChanged(m_pendingUploads);
}

void GalleryUploadService::showGlobalProgressOverlay()
{
    // There is one panel: showing it again keeps the one on screen.
    if (m_progressPanelShown)
        return;
    m_progressPanelShown = true;
    Q_EMIT progressPanelShownChanged(true);
}

void GalleryUploadService::removeGlobalOverlay()
{
    if (!m_progressPanelShown)
        return;
    m_progressPanelShown = false;
    Q_EMIT progressPanelShownChanged(false);
}

// --- queue operations

void GalleryUploadService::loadPendingUploadsForGallery(const QString &galleryId)
{
    m_pendingUploads.clear();
    m_selectedUploads.clear();
    Q_EMIT selectedUploadsChanged(m_selectedUploads);
    if (!ensureDatabase()) {
        Q_EMIT pendingUploadsChanged(m_pendingUploads);
        return;
    }
    const QList<DbPendingUploads> records = m_database->getAllPendingUploads(galleryId);
    for (const DbPendingUploads &record : records) {
        if (!record.filePath)
            continue;
        if (isExistingFile(record.filePath))
            m_pendingUploads.append(record);
        else
            m_database->deletePendingUpload(record.id);
    }
    Q_EMIT pendingUploadsChanged(m_pendingUploads);
}

void GalleryUploadService::toggleSelection(const DbPendingUploads &record)
{
    const auto removed =
        m_selectedUploads.removeIf([&](const DbPendingUploads &r) { return r.id == record.id; });
    if (removed == 0)
        m_selectedUploads.append(record);
    Q_EMIT selectedUploadsChanged(m_selectedUploads);
    // The pending grid redraws its ticks from this.
    Q_EMIT pendingUploadsChanged(m_pendingUploads);
}

void GalleryUploadService::deleteSelectedUploads()
{
    if (m_selectedUploads.isEmpty())
        return;
    const QList<DbPendingUploads> selected = m_selectedUploads;
    for (const DbPendingUploads &record : selected) {
        m_database->deletePendingUpload(record.id);
        m_pendingUploads.removeIf([&](const DbPendingUploads &r) { return r.id == record.id; });
        m_selectedUploads.removeIf([&](const DbPendingUploads &r) { return r.id == record.id; });
    }
    Q_EMIT pendingUploadsChanged(m_pendingUploads);
    Q_EMIT selectedUploadsChanged(m_selectedUploads);
    notify(QStringLiteral("Removed %1 items from upload queue").arg(selected.size()),
           QStringLiteral("Deleted"));
}

void GalleryUploadService::cancelUpload()
{
    setIsCancelled(true);
    setIsUploading(false);
    notify(QStringLiteral("Upload operation cancelled"), QStringLiteral("Cancelled"));
}

QString GalleryUploadService::skippedFilesMessage(const QStringList &names)
{
    const qsizetype n = names.size();
    const QString list =
        n <= 5 ? names.join(QStringLiteral(", "))
               : names.mid(0, 5).join(QStringLiteral(", ")) + QStringLiteral(" and others...");
    if (n == 1)
        return QStringLiteral("The file is not a supported image type: ") + list;
    return QStringLiteral("These %1 files are not supported image types: ").arg(n) + list;
}

void GalleryUploadService::handleSkippedFiles(const QStringList &names)
{
    if (names.isEmpty())
        return;
    notify(skippedFilesMessage(names), QStringLiteral("Some files were skipped"));
}

// --- runs

bool GalleryUploadService::ensureDatabase()
{
    if (m_database && (m_database->isOpen() || m_database->initDatabase()))
        return true;
    const QString why =
        m_database ? m_database->openError() : QStringLiteral("no upload queue database");
    notify(QStringLiteral("Uploads are unavailable because the upload queue cannot be used: ") +
               why,
           QStringLiteral("Upload Queue Unavailable"));
    return false;
}

QCoro::Task<bool> GalleryUploadService::waitForRunSlot(QString galleryId)
{
    for (;;) {
        if (m_isUploading) {
            if (m_currentGalleryId != galleryId)
                notify(QStringLiteral("Cannot upload to multiple galleries simultaneously"),
                       QStringLiteral("Upload in Progress"));
            co_return false;
        }
        if (!m_runActive)
            co_return true;
        // A paused run is still finishing its file: start once it has ended. (The service lives
        // until the process ends, so waiting for its own signal cannot strand this call.)
        qCDebug(lcUpload) << "waiting for the paused run to finish its file";
        co_await qCoro(this, &GalleryUploadService::runFinished);
    }
}

void GalleryUploadService::beginRun(const QString &galleryId)
{
    m_runActive = true;
    setCurrentGalleryId(galleryId);
    setIsUploading(true);
    setIsCancelled(false);
    showGlobalProgressOverlay();
    Q_EMIT runStarted(galleryId);
}

void GalleryUploadService::endRun(const QString &galleryId, bool result)
{
    setIsUploading(false);
    removeGlobalOverlay();
    m_runActive = false;
    if (m_onUploadComplete) {
        try {
            m_onUploadComplete();
        } catch (...) {
            ErrorScope::report(std::current_exception(), "onUploadComplete");
        }
    }
    Q_EMIT runFinished(galleryId, result);
}

void GalleryUploadService::reportRunFailure(const QString &text)
{
    qCWarning(lcUpload).noquote() << "upload run failed:" << text;
    notify(QStringLiteral("Upload process failed: ") + text, QStringLiteral("Error"));
}

void GalleryUploadService::finishProgress(const LoopResult &result)
{
    setUploadProgress(UploadProgress(result.count, result.total, 1.0, QStringLiteral("Complete"),
                                     QStringLiteral("Finished")));
}

QCoro::Task<bool> GalleryUploadService::uploadFiles(QStringList paths, QString galleryId)
{
    const bool mayStart = co_await waitForRunSlot(galleryId);
    if (!mayStart)
        co_return false;
    if (!ensureDatabase())
        co_return false;

    beginRun(galleryId);
    bool overall = false;
    QString failure;
    try {
        overall = co_await runNewFiles(paths, galleryId);
    } catch (const Error &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (!failure.isNull()) {
        overall = false;
        reportRunFailure(failure);
    }
    endRun(galleryId, overall);
    co_return overall;
}

QCoro::Task<bool> GalleryUploadService::runNewFiles(QStringList paths, QString galleryId)
{
    const int pathCount = int(paths.size());
    QStringList skipped;
    setUploadProgress(UploadProgress(0, pathCount, 0, QStringLiteral("Preparing files..."),
                                     QStringLiteral("Processing")));

    // Every file is recorded, one write each, before anything is sent.
    QList<DbPendingUploads> accepted;
    for (int i = 0; i < pathCount; ++i) {
        if (i > 0 && i % recordsPerSlice == 0)
            co_await delay(std::chrono::milliseconds(0));
        const QString &path = paths.at(i);
        if (!QFileInfo(path).isFile())
            continue;
        const QString name = QFileInfo(path).fileName();
        setUploadProgress(UploadProgress(i, pathCount, double(i) / pathCount, name,
                                         QStringLiteral("Processing")));
        if (!hasJpegExtension(path)) {
            skipped.append(name);
            continue;
        }
        DbPendingUploads record;
        record.fileName = name;
        record.filePath = path;
        record.galleryId = galleryId;
        record.isUploaded = false;
        m_database->insertPendingUpload(record);
        accepted.append(record);
    }
    m_pendingUploads.append(accepted);
    Q_EMIT pendingUploadsChanged(m_pendingUploads);

    const LoopResult result = co_await uploadQueue(accepted, galleryId, true);
    if (!m_isCancelled) {
        finishProgress(result);
        co_await delay(m_finishPause);
        if (result.overall)
            notify(QStringLiteral("Successfully uploaded %1 images").arg(result.count),
                   QStringLiteral("Upload Complete"));
    }
    handleSkippedFiles(skipped);
    co_return result.overall;
}

QCoro::Task<bool> GalleryUploadService::resumeUploads(QString galleryId)
{
    const bool mayStart = co_await waitForRunSlot(galleryId);
    if (!mayStart)
        co_return false;
    if (!ensureDatabase())
        co_return false;

    setCurrentGalleryId(galleryId);
    try {
        loadPendingUploadsForGallery(galleryId);
    } catch (const Error &e) {
        reportRunFailure(e.message());
        co_return false;
    }
    if (m_pendingUploads.isEmpty()) {
        notify(QStringLiteral("There are no pending uploads to resume"),
               QStringLiteral("No Pending Uploads"));
        co_return false;
    }

    beginRun(galleryId);
    bool overall = false;
    QString failure;
    try {
        // A resumed file is always sent as it is on disk.
        const LoopResult result = co_await uploadQueue(m_pendingUploads, galleryId, false);
        overall = result.overall;
        if (!m_isCancelled) {
            finishProgress(result);
            co_await delay(m_finishPause);
        }
    } catch (const Error &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (!failure.isNull()) {
        overall = false;
        reportRunFailure(failure);
    }
    endRun(galleryId, overall);
    co_return overall;
}

QCoro::Task<GalleryUploadService::LoopResult>
GalleryUploadService::uploadQueue(QList<DbPendingUploads> queue, QString galleryId,
                                  bool mayDownscale)
{
    LoopResult result;
    result.total = int(queue.size());
    while (!queue.isEmpty()) {
        if (m_isCancelled)
            break;
        const DbPendingUploads record = queue.first();
        const QString name = record.fileNameText();

        if (!isExistingFile(record.filePath)) {
            // Deleted from disk since it was recorded: dropped without a word.
            m_database->deletePendingUpload(record.id);
            removePending(record.id);
            queue.removeFirst();
            continue;
        }
        const QString path = *record.filePath;

        setUploadProgress(
            UploadProgress(result.count, result.total,
                           result.total > 0 ? double(result.count) / result.total : 0.0, name,
                           QStringLiteral("Uploading")));

        GalleryUploadUrlRequest request;
        request.filename = name;
        request.galleryId = galleryId;
        const auto answer = co_await m_repository->generateGalleryPreSignedUrl(request);

        if (!answer.success) {
            const QString message =
                answer.error ? answer.error->message() : QStringLiteral("Unknown error");
            const std::optional<ErrorType> type =
                answer.error ? std::optional<ErrorType>(answer.error->type()) : std::nullopt;
            // The sign-in is no longer accepted: every further file would be turned away the
            // same way, so the run ends here and the queue stays as it is.
            if (type == ErrorType::unauthorize)
                throw ApiError(ErrorType::unauthorize, message);
            if (answer.errorCode == QString::fromLatin1(galleryImageExists)) {
                notify(QStringLiteral("File ") + name +
                           QStringLiteral(" already exists in gallery"),
                       QStringLiteral("Upload Warning"));
            } else {
                notify(QStringLiteral("Failed to upload ") + name + QStringLiteral(": ") + message,
                       QStringLiteral("Upload Error"));
                result.overall = false;
                if (type == ErrorType::response) {
                    // The service failed; it did not refuse the file, which stays queued for a
                    // later resume.
                    queue.removeFirst();
                    continue;
                }
            }
            // A refused file is not retried.
            m_database->deletePendingUpload(record.id);
            removePending(record.id);
            queue.removeFirst();
            continue;
        }

        const GalleryUploadSignedUrl target = answer.data.value_or(GalleryUploadSignedUrl());
        std::optional<QString> copy;
        if (mayDownscale && m_downscaleBeforeUpload) {
            const ImageConverter converter(maxResolution, m_workingFolder);
            copy = co_await converter.convertImageInBackground(path);
        }
        // The copy goes when this file's step ends, however it ends.
        const CopyCleanup cleanup(copy);

        const bool sent =
            co_await m_repository->uploadGalleryImage(target.uploadUrl, copy.value_or(path));
        if (!sent) {
            notify(QStringLiteral("Failed to upload ") + name, QStringLiteral("Upload Error"));
            // Stays recorded and pending, to be resumed later.
            queue.removeFirst();
            result.overall = false;
            continue;
        }

        const auto confirmation = co_await m_repository->verifyGalleryUpload(target.tempImageId);
        // The bytes were accepted: the record is done whatever the confirmation says.
        m_database->updateAsUploaded(record.id);
        removePending(record.id);
        queue.removeFirst();
        ++result.count;
        // ...but a confirmation the service refused is reported, never counted as success.
        if (!confirmation.success) {
            if (confirmation.errorCode == QString::fromLatin1(galleryImageExists)) {
                notify(QStringLiteral("File ") + name +
                           QStringLiteral(" already exists in gallery"),
                       QStringLiteral("Upload Warning"));
            } else {
                const QString message = confirmation.error ? confirmation.error->message()
                                                           : QStringLiteral("Unknown error");
                notify(QStringLiteral("Failed to upload ") + name + QStringLiteral(": ") + message,
                       QStringLiteral("Upload Error"));
                result.overall = false;
            }
        }
    }
    co_return result;
}

} // namespace pivra
