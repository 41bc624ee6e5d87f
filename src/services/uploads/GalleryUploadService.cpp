/*
 * Takes pictures for a gallery, writes them to the queue database and sends them to the storage in
 * runs, one run at a time. Dropped paths, a resume by the user and files queued by a folder watch
 * all end in uploadQueue, which takes one record after another, has sendFile carry it through
 * address, optional down-scaled copy, transfer and confirmation, and lets applyOutcome write the
 * result to the database and the shown lists. Two flags describe a run: m_runActive holds from
 * beginRun to endRun, while m_isUploading drops as soon as the user pauses, although the current
 * file is still being finished. While the loop runs, m_activeRun points to its queue so that new
 * files can join it. The methods are coroutines that interleave at co_await, so shared state has
 * to be looked at again after each wait.
 */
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

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QElapsedTimer>
#include <QtMath>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace pivra {
namespace {

// Error codes of the service that sendFile turns into outcomes: the first ends as AlreadyThere,
// the second as Failed, and the third counts as a successful upload.
constexpr QLatin1StringView galleryImageExists("GALLERY_IMAGE_EXISTS");
constexpr QLatin1StringView invalidImage("INVALID_IMAGE");
constexpr QLatin1StringView uploadAlreadyVerified("UPLOAD_ALREADY_VERIFIED");
// The storage's code for bytes that are not a JPEG picture.
constexpr QLatin1StringView storageInvalidImage("InvalidImage");
// Recording yields to the event loop after this many files, so a long drop never freezes the
// window while it is written down.
constexpr int recordsPerSlice = 64;

// False for no path, an empty path and a folder. It asks the disk on each call, so the answer
// holds for that moment only.
bool isExistingFile(const std::optional<QString> &path)
{
    return path && !path->isEmpty() && QFileInfo(*path).isFile();
}

// The text with a full stop at its end, so a second sentence can follow it.
QString sentence(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Unknown error.");
    // back() needs a non-empty text, which the return above guarantees. "Disk full" becomes "Disk
    // full.", while "Why?" stays as it is.
    const QChar last = trimmed.back();
    return last == u'.' || last == u'!' || last == u'?' ? trimmed : trimmed + u'.';
}

// Keeps notices short: five names are listed in full, six or more give the first five followed by
// " and others...".
QString namesList(const QStringList &names)
{
    return names.size() <= 5
               ? names.join(QStringLiteral(", "))
               : names.mid(0, 5).join(QStringLiteral(", ")) + QStringLiteral(" and others...");
}

// Picks the most specific text there is: the error's own message if it is not empty, then what
// messageOr finds in the answer, with "Unknown error" as the fallback.
template<class T>
QString messageOf(const ApiResponse<T> &answer)
{
    if (answer.error && !answer.error->message().isEmpty())
        return answer.error->message();
    return answer.messageOr(QStringLiteral("Unknown error"));
}

void removeCopy(const std::optional<QString> &path)
{
    // QFile::remove also fails when the file is not there. The second test limits the warning to a
    // copy that is still on the disk.
    if (path && !QFile::remove(*path) && QFileInfo::exists(*path))
        qCWarning(lcUpload).noquote() << "cannot delete the upload copy" << *path;
}

// Deletes a down-scaled copy when the step that sent it ends, whether it succeeded, was refused
// or threw.
class CopyCleanup
{
public:
    CopyCleanup() = default;
    ~CopyCleanup() { removeCopy(path); }
    // Two objects with the same path would both delete it, the first while the other may still be
    // sending the file.
    CopyCleanup(const CopyCleanup &) = delete;
    CopyCleanup &operator=(const CopyCleanup &) = delete;

    // Empty until a copy exists. It must never hold the path of the user's own picture, because
    // the destructor deletes whatever stands here.
    std::optional<QString> path;
};

} // namespace

// --- tracker

GalleryUploadServiceTracker *GalleryUploadServiceTracker::instance()
{
    // Never destroyed: front ends may ask for it until the very end of the process.
    static auto *tracker = new GalleryUploadServiceTracker();
    return tracker;
}

// The pointer is stored before the signal goes out, so a slot that asks for the service gets the
// new one. Setting the same service again stays silent.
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

// Clears the tracker only while it still points here, so a service registered in the meantime is
// not thrown out. After onClose the pointer is already null and nothing happens.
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

// The cleanup started here runs on a worker thread and is not waited for; makeCopy waits for it
// before it writes its first copy.
void GalleryUploadService::onInit()
{
    GalleryUploadServiceTracker::instance()->setService(this);
    removeLeftoverCopies();
}

void GalleryUploadService::onClose()
{
    removeGlobalOverlay();
    auto *tracker = GalleryUploadServiceTracker::instance();
    if (tracker->service() == this)
        tracker->setService(nullptr);
}

QString GalleryUploadService::workingFolder() const
{
    return m_workingFolder.isEmpty() ? ImageConverter::defaultWorkingFolder() : m_workingFolder;
}

QFuture<int> GalleryUploadService::removeLeftoverCopies()
{
    // The folder can be large or on a slow disk: the window never waits for it.
    m_leftoverCleanup = QtConcurrent::run(&ImageConverter::removeLeftovers, workingFolder());
    // The future is also kept in the member because makeCopy has to know whether the deletion is
    // still going on: a new copy in the same folder could otherwise be taken for a leftover.
    return m_leftoverCleanup;
}

// --- state

void GalleryUploadService::notify(const QString &message, const QString &title)
{
    // Logged before the notifier is tested, so the text is not lost when the service was built
    // without one.
    qCInfo(lcUpload).noquote() << title + QStringLiteral(": ") + message;
    if (m_notifier)
        m_notifier->showSnackbar(message, title);
}

// This setter, like the two after it, emits only on a real change and after the member is set, so
// slots can read the new value and repeated calls cause no extra work.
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

// Emits on every call, even for equal values; there is no comparison as in the setters above.
void GalleryUploadService::setUploadProgress(UploadProgress progress)
{
    m_uploadProgress = progress;
    Q_EMIT uploadProgressChanged(progress);
}

// Touches only the lists in memory. Callers change the database first, so a DbError leaves the
// record visible. Each list signals only if the record was in it.
void GalleryUploadService::removePending(qint64 id)
{
    const auto sameId = [id](const DbPendingUploads &r) { return r.id == id; };
    if (m_selectedUploads.removeIf(sameId) > 0)
        Q_EMIT selectedUploadsChanged(m_selectedUploads);
    if (m_pendingUploads.removeIf(sameId) > 0)
        Q_EMIT pendingUploadsChanged(m_pendingUploads);
}

// Swaps in the new state of a record that is shown, found by its id. A record that is not in the
// list is ignored, not added.
void GalleryUploadService::updatePending(const DbPendingUploads &record)
{
    for (DbPendingUploads &shown : m_pendingUploads) {
        if (shown.id == record.id) {
            shown = record;
            Q_EMIT pendingUploadsChanged(m_pendingUploads);
            return;
        }
    }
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

bool GalleryUploadService::loadPendingUploadsForGallery(const QString &galleryId)
{
    // Both lists are emptied before the read, so a failed read leaves them empty and returns false
    // instead of showing the records of the gallery loaded before.
    m_pendingUploads.clear();
    m_selectedUploads.clear();
    Q_EMIT selectedUploadsChanged(m_selectedUploads);
    bool read = false;
    if (ensureDatabase()) {
        try {
            const QList<DbPendingUploads> records = m_database->getAllPendingUploads(galleryId);
            // Each record is copied because fileMissing is set on it here, from the disk, while
            // the list that was read is const.
            for (DbPendingUploads record : records) {
                if (!record.filePath)
                    continue;
                // A card that is not plugged in, a share that is not mounted: the record stays.
                record.fileMissing = !isExistingFile(record.filePath);
                m_pendingUploads.append(record);
            }
            read = true;
        } catch (const DbError &e) {
            reportDatabaseFailure(e.message());
        }
    }
    // Sent after a failed read too, since the list was cleared in any case and front ends must
    // drop the old entries.
    Q_EMIT pendingUploadsChanged(m_pendingUploads);
    return read;
}

void GalleryUploadService::toggleSelection(const DbPendingUploads &record)
{
    // The number of removed entries tells the two cases apart: zero means the record was not
    // selected, so it is added. Comparing ids finds it even if its other fields have changed
    // since.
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
    // The list is handed over by value. deleteUploads removes entries from m_selectedUploads while
    // it loops, which would break the loop if it went over that same list.
    deleteUploads(m_selectedUploads);
}

void GalleryUploadService::deleteUploads(QList<DbPendingUploads> records)
{
    if (records.isEmpty())
        return;
    int removed = 0;
    QString failure;
    // Deletes row by row, database first and then the lists, and stops at the first failure. With
    // five records and a failure at the third, two are gone from both places and three remain. A
    // run in progress notices a deletion because uploadQueue reads each record again before
    // sending it.
    for (const DbPendingUploads &record : records) {
        try {
            m_database->deletePendingUpload(record.id);
        } catch (const DbError &e) {
            failure = e.message();
            break;
        }
        ++removed;
        const auto sameId = [&](const DbPendingUploads &r) { return r.id == record.id; };
        m_pendingUploads.removeIf(sameId);
        m_selectedUploads.removeIf(sameId);
    }
    // Sent once after the loop, and before the failure is reported, so the front ends also see a
    // deletion that got only part of the way.
    Q_EMIT pendingUploadsChanged(m_pendingUploads);
    Q_EMIT selectedUploadsChanged(m_selectedUploads);
    if (!failure.isEmpty()) {
        reportDatabaseFailure(failure);
        return;
    }
    notify(QStringLiteral("Removed %1 items from upload queue").arg(removed),
           QStringLiteral("Deleted"));
}

void GalleryUploadService::cancelUpload()
{
    // This is a pause: the records stay in the queue and m_runActive stays set until the run has
    // finished its current file. The flag has to be set before retryRequested goes out, because
    // waitForConnection tells a pause from "try now" by reading it.
    setIsCancelled(true);
    setIsUploading(false);
    notify(QStringLiteral("Upload operation cancelled"), QStringLiteral("Cancelled"));
    // A run waiting for the connection stops waiting.
    if (m_waitingForConnection)
        Q_EMIT retryRequested();
}

QString GalleryUploadService::skippedFilesMessage(const QStringList &names)
{
    const qsizetype n = names.size();
    if (n == 1)
        return QStringLiteral("The file is not a supported image type: ") + namesList(names);
    return QStringLiteral("These %1 files are not supported image types: ").arg(n) +
           namesList(names);
}

void GalleryUploadService::handleSkippedFiles(const QStringList &names)
{
    if (names.isEmpty())
        return;
    notify(skippedFilesMessage(names), QStringLiteral("Some files were skipped"));
}

void GalleryUploadService::reportMissingFiles(const QStringList &names)
{
    if (names.isEmpty())
        return;
    // The names are filled in last, so a percent sign followed by a digit in a file name is not
    // taken for a placeholder by another arg() call.
    const QString message =
        names.size() == 1
            ? QStringLiteral("The file %1 was not found; it stays in the queue and is sent once "
                             "it can be found again.")
                  .arg(names.first())
            : QStringLiteral("%1 files were not found (%2); they stay in the queue and are sent "
                             "once they can be found again.")
                  .arg(names.size())
                  .arg(namesList(names));
    notify(message, QStringLiteral("Files Not Found"));
}

// --- runs

bool GalleryUploadService::ensureDatabase()
{
    // Opens the database on first use, so callers need no order of their own. A missing database
    // object and one that cannot be opened both end in the notice below and in false.
    if (m_database && (m_database->isOpen() || m_database->initDatabase()))
        return true;
    const QString why =
        m_database ? m_database->openError() : QStringLiteral("no upload queue database");
    notify(QStringLiteral("Uploads are unavailable because the upload queue cannot be used: ") +
               why,
           QStringLiteral("Upload Queue Unavailable"));
    return false;
}

void GalleryUploadService::reportDatabaseFailure(const QString &text)
{
    qCWarning(lcUpload).noquote() << "upload queue failure:" << text;
    // sentence() closes the error text first: "Disk full" reads "Disk full. What was already
    // recorded is kept."
    notify(sentence(text) + QStringLiteral(" What was already recorded is kept."),
           QStringLiteral("Upload Queue Error"));
}

// Gives true when the caller may begin a run. The caller must reach beginRun without another wait
// in between, or a second call could take the same slot. The id is taken by value because this
// coroutine may outlive the caller's string.
QCoro::Task<bool> GalleryUploadService::waitForRunSlot(QString galleryId)
{
    for (;;) {
        // A run that is not paused is never waited for. The call is refused, with a notice only if
        // the run belongs to another gallery; for the same gallery it just returns false.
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
        // After the signal the loop tests again, because several calls may wait here. The first
        // one to wake may begin a run, and the next one then finds m_isUploading set and is
        // refused.
        co_await qCoro(this, &GalleryUploadService::runFinished);
    }
}

void GalleryUploadService::beginRun(const QString &galleryId)
{
    // Set before the signals below, so a slot that queues files in response already finds the run
    // active and waits for its turn instead of beginning a second one.
    m_runActive = true;
    setCurrentGalleryId(galleryId);
    setIsUploading(true);
    // This lifts an earlier pause: endRun leaves m_isCancelled alone, so a pause outlasts its run
    // until the next one begins.
    setIsCancelled(false);
    showGlobalProgressOverlay();
    Q_EMIT runStarted(galleryId);
}

void GalleryUploadService::endRun(const QString &galleryId, bool result)
{
    setIsUploading(false);
    removeGlobalOverlay();
    // Must be cleared before runFinished goes out. The coroutines waiting for that signal test
    // this flag when they wake and would otherwise wait for the end of yet another run.
    m_runActive = false;
    Q_EMIT runFinished(galleryId, result);
}

void GalleryUploadService::reportRunFailure(const QString &text)
{
    qCWarning(lcUpload).noquote() << "upload run failed:" << text;
    notify(QStringLiteral("Upload process failed: ") + sentence(text) +
               QStringLiteral(" The files not uploaded yet stay in the queue and will be retried."),
           QStringLiteral("Error"));
}

QString GalleryUploadService::LoopResult::shortfall() const
{
    // Two files already there and one failed give "2 already in the gallery, 1 failed". If nothing
    // fell short the text is empty, which finishProgress shows as "Complete".
    QStringList parts;
    if (alreadyThere > 0)
        parts << QStringLiteral("%1 already in the gallery").arg(alreadyThere);
    if (failed > 0)
        parts << QStringLiteral("%1 failed").arg(failed);
    if (retryLater > 0)
        parts << QStringLiteral("%1 to be retried").arg(retryLater);
    if (!missing.isEmpty())
        parts << QStringLiteral("%1 not found").arg(missing.size());
    return parts.join(QStringLiteral(", "));
}

// The panel's last state says what became of the files that were not uploaded: "Complete"
// with a full bar over "Finished (0/1)" would read as a success.
void GalleryUploadService::finishProgress(const LoopResult &result)
{
    const QString shortfall = result.shortfall();
    setUploadProgress(UploadProgress(result.count, result.total, 1.0,
                                     shortfall.isEmpty() ? QStringLiteral("Complete") : shortfall,
                                     QStringLiteral("Finished")));
}

QCoro::Task<bool> GalleryUploadService::uploadFiles(QStringList paths, QString galleryId,
                                                    bool downscale)
{
    const bool mayStart = co_await waitForRunSlot(galleryId);
    if (!mayStart)
        co_return false;
    if (!ensureDatabase())
        co_return false;

    // From here on every path has to reach endRun, or the panel would stay up and later runs would
    // wait forever. That is why all exceptions are caught below and turned into a text.
    beginRun(galleryId);
    bool overall = false;
    QString failure;
    try {
        overall = co_await runNewFiles(paths, galleryId, downscale);
    } catch (const Error &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    // A null text means that nothing was thrown, which is not the same as an empty text: an
    // exception whose what() is empty still counts as a failure.
    if (!failure.isNull()) {
        overall = false;
        reportRunFailure(failure);
    }
    endRun(galleryId, overall);
    co_return overall;
}

QCoro::Task<bool> GalleryUploadService::runNewFiles(QStringList paths, QString galleryId,
                                                    bool downscale)
{
    const int pathCount = int(paths.size());
    QStringList skipped;
    setUploadProgress(UploadProgress(0, pathCount, 0, QStringLiteral("Preparing files..."),
                                     QStringLiteral("Processing")));

    // Every file is recorded, in one transaction, before anything is sent.
    QList<DbPendingUploads> accepted;
    for (int i = 0; i < pathCount; ++i) {
        // The wait of zero milliseconds lets pending events run. It comes before the files with
        // index 64, 128 and so on, so a drop of up to 64 files is gone through without a break.
        if (i > 0 && i % recordsPerSlice == 0)
            co_await delay(std::chrono::milliseconds(0));
        const QString &path = paths.at(i);
        // Folders and paths that no longer exist are left out without a word; only files with
        // another extension are named to the user at the end.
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
        record.downscale = downscale;
        accepted.append(record);
    }
    // The insert has to fill in the ids, because uploadQueue looks every record up by its id. If
    // it throws, the shown list is still untouched and uploadFiles reports the failure.
    m_database->insertPendingUploads(accepted);
    m_pendingUploads.append(accepted);
    Q_EMIT pendingUploadsChanged(m_pendingUploads);

    // A pause made while the files were being recorded takes effect here: the queue loop ends
    // before its first file and the records stay pending.
    const LoopResult result = co_await uploadQueue(accepted, galleryId);
    reportMissingFiles(result.missing);
    if (!m_isCancelled) {
        finishProgress(result);
        // Keeps the closing state readable, since endRun takes the panel away. The run still
        // counts as active, so other calls go on waiting during this pause.
        co_await delay(m_finishPause);
        // Files already in the gallery do not spoil the run, but the closing notice must not
        // replace their warning with a bare count: it repeats why, or stays away when nothing
        // was sent at all (the warning then stays up its full time).
        if (result.overall && result.alreadyThere == 0)
            notify(QStringLiteral("Successfully uploaded %1 images").arg(result.count),
                   QStringLiteral("Upload Complete"));
        else if (result.overall && result.count > 0)
            notify(QStringLiteral("Successfully uploaded %1 images (%2)")
                       .arg(result.count)
                       .arg(result.shortfall()),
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
    // No linger is passed, so the run ends as soon as its queue is empty. Quiet mode is off
    // because the user asked for the run and should hear why nothing starts.
    const bool result = co_await runPending(galleryId, false, {});
    co_return result;
}

// Records files that the caller has already judged and sees to it that they are sent. The result
// holds what was written and is empty if nothing was. Neither extension nor existence is checked
// here; uploadQueue checks that the file exists when its turn comes.
QList<DbPendingUploads> GalleryUploadService::queueFiles(const QStringList &paths,
                                                         const QString &galleryId, bool downscale)
{
    QList<DbPendingUploads> recorded;
    if (paths.isEmpty() || !ensureDatabase())
        return recorded;
    for (const QString &path : paths) {
        DbPendingUploads record;
        record.fileName = QFileInfo(path).fileName();
        record.filePath = path;
        record.galleryId = galleryId;
        record.downscale = downscale;
        recorded.append(record);
    }
    try {
        m_database->insertPendingUploads(recorded);
    } catch (const DbError &e) {
        reportDatabaseFailure(e.message());
        // Emptied so that the caller does not take records for queued that the database refused.
        recorded.clear();
    }
    if (recorded.isEmpty())
        return recorded;
    // The shown list belongs to the current gallery, so files of another one are only written to
    // the database and show up when that gallery is loaded.
    if (m_currentGalleryId == galleryId) {
        m_pendingUploads.append(recorded);
        Q_EMIT pendingUploadsChanged(m_pendingUploads);
    }
    // Files join the going run if it is theirs and not paused. The queue and the total are updated
    // before the signal, because a lingering run looks at the queue as soon as it wakes. Once the
    // loop is over m_activeRun is null, even if the panel is still up, and the files go to a new
    // run.
    if (m_activeRun && m_activeRun->galleryId == galleryId && !m_isCancelled) {
        m_activeRun->waiting.append(recorded);
        m_activeRun->total += int(recorded.size());
        Q_EMIT runQueueGrew();
    } else {
        sendPending(galleryId);
    }
    return recorded;
}

void GalleryUploadService::sendPending(const QString &galleryId)
{
    // A run of this gallery is going (it takes what is queued for it) or one is already
    // waiting for its turn; a pause holds everything until the user resumes.
    if (isPausedByUser(galleryId) || (m_activeRun && m_activeRun->galleryId == galleryId) ||
        m_sendWhenFree.contains(galleryId))
        return;
    // The mark must be set before the coroutine is started: the coroutine runs at once up to its
    // first wait and may already take the mark away. Set afterwards, it would stay for good and
    // hold back every later call for this gallery.
    m_sendWhenFree.insert(galleryId);
    fireAndForget(sendPendingWhenFree(galleryId), "sending queued files of a watched folder");
}

QCoro::Task<> GalleryUploadService::sendPendingWhenFree(QString galleryId)
{
    // The service lives until the process ends, so waiting for its own signal is safe.
    while (m_runActive)
        co_await qCoro(this, &GalleryUploadService::runFinished);
    // Files queued up to this point need no call of their own, because runPending reads the whole
    // queue from the database. Later ones must be able to ask again, so the mark goes now.
    m_sendWhenFree.remove(galleryId);
    // The user may have paused while this call waited for its turn, so the test made in
    // sendPending is repeated.
    if (isPausedByUser(galleryId))
        co_return;
    co_await runPending(galleryId, true, m_linger);
}

int GalleryUploadService::withdrawUploads(const QList<qint64> &ids)
{
    int withdrawn = 0;
    if (!ensureDatabase())
        return withdrawn;
    try {
        for (const qint64 id : ids) {
            // An id that is no longer in the queue is passed over and not counted. If the database
            // fails midway, the number returned covers what was withdrawn until then.
            if (!m_database->getPendingUpload(id))
                continue;
            m_database->deletePendingUpload(id);
            removePending(id);
            ++withdrawn;
        }
    } catch (const DbError &e) {
        reportDatabaseFailure(e.message());
    }
    return withdrawn;
}

// Expects that no run is active and does not test it: resumeUploads and sendPendingWhenFree make
// sure of it, and nothing here waits before beginRun.
QCoro::Task<bool> GalleryUploadService::runPending(QString galleryId, bool quietWhenEmpty,
                                                   std::chrono::milliseconds linger)
{
    if (!ensureDatabase())
        co_return false;

    setCurrentGalleryId(galleryId);
    if (!loadPendingUploadsForGallery(galleryId))
        co_return false;
    // Failed files wait for the user; missing ones for their disk.
    QList<DbPendingUploads> queue;
    // Missing is tested before failed, so a record that is both counts as missing. Of five records
    // with one missing and one failed, three are queued.
    qsizetype missing = 0;
    for (const DbPendingUploads &record : std::as_const(m_pendingUploads)) {
        if (record.fileMissing)
            ++missing;
        else if (!record.isFailed())
            queue.append(record);
    }
    // The run has not begun yet, so returning here needs no endRun and the panel never appears.
    if (queue.isEmpty()) {
        if (quietWhenEmpty)
            co_return false;
        QString message = QStringLiteral("There are no pending uploads to resume");
        if (missing == 1)
            message += QStringLiteral(": 1 queued file is missing and is sent once it can be "
                                      "found again");
        else if (missing > 1)
            message += QStringLiteral(": %1 queued files are missing and are sent once they can "
                                      "be found again")
                           .arg(missing);
        notify(message, QStringLiteral("No Pending Uploads"));
        co_return false;
    }

    beginRun(galleryId);
    bool overall = false;
    QString failure;
    try {
        const LoopResult result = co_await uploadQueue(queue, galleryId, linger);
        overall = result.overall;
        reportMissingFiles(result.missing);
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
                                  std::chrono::milliseconds linger)
{
    LoopResult result;
    result.total = int(queue.size());
    RunQueue run;
    run.waiting = std::move(queue);
    run.galleryId = galleryId;
    run.total = result.total;
    run.linger = linger;
    // The queue lives in this coroutine's frame and is lent to queueFiles through the pointer. The
    // pointer must be reset on every way out, exceptions included, or it would point into a frame
    // that is gone.
    m_activeRun = &run;
    resetRunPace();
    // Whatever ends the run, the copy made ahead is waited for and deleted before it ends.
    std::exception_ptr failure;
    try {
        for (;;) {
            // Looked at between files only: a pause lets the current file finish, and whatever is
            // still waiting stays pending in the database.
            if (m_isCancelled)
                break;
            if (run.waiting.isEmpty()) {
                if (run.linger <= std::chrono::milliseconds(0))
                    break;
                // Files that land one after another go out in this run.
                setUploadProgress(UploadProgress(result.count, run.total, 1.0,
                                                 QStringLiteral("Waiting for new files..."),
                                                 QStringLiteral("Uploading")));
                co_await qCoro(this, &GalleryUploadService::runQueueGrew, run.linger);
                // Still empty after the wait means that the time ran out, and the run ends.
                // Otherwise the loop starts over and tests for a pause before it takes the new
                // file.
                if (run.waiting.isEmpty())
                    break;
                continue;
            }
            // Taken over again for each file, because queueFiles may have raised the total while
            // the last one was on its way.
            result.total = run.total;
            // The record leaves the list before it is sent, so a file gets one turn per run. One
            // that ends as RetryLater has to wait for a later run.
            const qint64 id = run.waiting.takeFirst().id;
            // The queue database decides: a record the user removed since the run began (or
            // that another program finished or failed) is not sent.
            const std::optional<DbPendingUploads> record = m_database->getPendingUpload(id);
            if (!record || record->isFailed() || !record->filePath) {
                co_await discardCopyAhead(&run, id);
                continue;
            }
            const QString name = record->fileNameText();
            if (!isExistingFile(record->filePath)) {
                co_await discardCopyAhead(&run, id);
                // Gone from disk since it was recorded: kept, and sent once it is back.
                DbPendingUploads missing = *record;
                missing.fileMissing = true;
                updatePending(missing);
                result.missing.append(name);
                result.overall = false;
                continue;
            }
            // A file that was written to after it had been judged complete is not sent. Its record
            // is deleted before the signal goes out, so a listener can judge the file anew and
            // queue it under a new record.
            if (changedSinceJudged(id, record->filePathText())) {
                co_await discardCopyAhead(&run, id);
                m_database->deletePendingUpload(id);
                removePending(id);
                Q_EMIT fileChangedBeforeSend(id);
                continue;
            }

            setUploadProgress(
                UploadProgress(result.count, result.total,
                               result.total > 0 ? double(result.count) / result.total : 0.0, name,
                               QStringLiteral("Uploading")));
            Q_EMIT uploadStarted(id, galleryId);
            // No answer at all (a venue's Wi-Fi dropped out): the run waits and tries the same
            // file again, longer each time, until the service answers or the user pauses.
            std::optional<FileOutcome> outcome;
            for (int attempt = 0; !outcome; ++attempt) {
                QString lost;
                try {
                    // Each try starts from the beginning with a new address. The copy of the
                    // failed try was deleted when sendFile ended, so it is made again.
                    outcome = co_await sendFile(*record, galleryId, &run);
                } catch (const TransportError &e) {
                    // Waiting helps only if there was no answer at all. Any other transport error,
                    // like an ApiError for a sign-in that is no longer accepted, leaves the loop
                    // and ends the run.
                    if (e.reply() || e.kind() == TransportError::Kind::Other)
                        throw;
                    lost = e.message();
                }
                if (outcome)
                    break;
                qCInfo(lcUpload).noquote() << "no answer while sending" << name << "-" << lost;
                const bool goOn = co_await waitForConnection(attempt, result.count, result.total);
                if (!goOn)
                    break;
            }
            // Refused before its copy was needed: the copy made ahead for it goes.
            co_await discardCopyAhead(&run, id);
            if (!outcome)
                break; // paused while waiting: the file stays pending
            applyOutcome(*record, *outcome, result);
        }
    } catch (...) {
        // Kept and thrown again further down, because the copy made ahead must be awaited first
        // and co_await is not allowed inside a catch handler.
        failure = std::current_exception();
    }
    // From here on, newly queued files wait for the next run.
    m_activeRun = nullptr;
    result.total = run.total;
    // Called without an id, so it discards the copy whichever record it was made for, for example
    // after a pause.
    co_await discardCopyAhead(&run);
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

void GalleryUploadService::resetRunPace()
{
    m_pace = RunPace();
    m_pace.sinceLastFile.start();
    if (!m_paceText.isEmpty()) {
        m_paceText.clear();
        Q_EMIT paceTextChanged(m_paceText);
    }
}

void GalleryUploadService::notePace(qint64 bytesSent, int filesLeft)
{
    // Smoothed over the last few files: one slow or quick file does not swing the figures.
    constexpr double weight = 0.3;
    // The clock runs from one uploaded file to the next, so copying, confirming and waiting are
    // part of the figure. The lower bound of one millisecond prevents a division by zero.
    const double seconds = std::max(1e-3, double(m_pace.sinceLastFile.restart()) / 1000);
    const double rate = double(bytesSent) / seconds;
    // The first file sets the value, and later ones move it by three tenths of the difference: at
    // 4 s per file, one that took 2 s gives 0.7 * 4 + 0.3 * 2 = 3.4 s.
    m_pace.secondsPerFile =
        m_pace.files == 0 ? seconds : (1 - weight) * m_pace.secondsPerFile + weight * seconds;
    m_pace.bytesPerSecond =
        m_pace.files == 0 ? rate : (1 - weight) * m_pace.bytesPerSecond + weight * rate;
    ++m_pace.files;
    // The first files carry the run's start-up: figures only once a few have gone.
    constexpr int filesBeforeFigures = 3;
    // Empty for the first two files. With 3.4 s per file and ten files left, the time passed on is
    // 34 s; a negative number of files counts as zero.
    const QString text =
        m_pace.files < filesBeforeFigures
            ? QString()
            : paceText(m_pace.bytesPerSecond, m_pace.secondsPerFile * std::max(0, filesLeft));
    if (text != m_paceText) {
        m_paceText = text;
        Q_EMIT paceTextChanged(m_paceText);
    }
}

// Turns 2,500,000 bytes per second and 34 seconds into "2.5 MB/s · about 34 s left". With less
// than a second to go, only the speed is given.
QString GalleryUploadService::paceText(double bytesPerSecond, double secondsLeft)
{
    const QString speed = QStringLiteral("%1 MB/s").arg(bytesPerSecond / 1e6, 0, 'f', 1);
    QString left;
    if (secondsLeft < 1)
        return speed;
    // Seconds are rounded up, minutes to the nearest: 59.2 s reads "about 60 s left" and 300 s
    // "about 5 min left". From 90 minutes on hours are used, so 5400 s reads "about 1.5 h left".
    if (secondsLeft < 60)
        left = QStringLiteral("about %1 s left").arg(qCeil(secondsLeft));
    else if (secondsLeft < 90 * 60)
        left = QStringLiteral("about %1 min left").arg(qRound(secondsLeft / 60));
    else
        left = QStringLiteral("about %1 h left").arg(secondsLeft / 3600, 0, 'f', 1);
    return speed + QStringLiteral(" \u00b7 ") + left;
}

QCoro::Task<bool> GalleryUploadService::waitForConnection(int attempt, int done, int total)
{
    // The wait doubles with each attempt up to the longest delay: a first delay of 2 s would give
    // 2, 4, 8 and 16 s. Capping the exponent at 10 keeps the shift and the product small however
    // long the connection is gone.
    const std::chrono::milliseconds wait = std::min<std::chrono::milliseconds>(
        m_retryDelays.longest, m_retryDelays.first * (qint64(1) << std::min(attempt, 10)));
    QElapsedTimer waited;
    waited.start();
    setWaitingForConnection(true);
    // The service lives until the process ends: waiting for its own signal is safe here.
    while (!m_isCancelled && waited.elapsed() < wait.count()) {
        const qint64 left = wait.count() - waited.elapsed();
        // Rounded up, so 1500 ms shows as 2 s and the countdown does not reach zero while time is
        // left.
        const qint64 seconds = (left + 999) / 1000;
        m_retryInSeconds = int(seconds);
        setUploadProgress(UploadProgress(
            done, total, total > 0 ? double(done) / total : 0.0,
            QStringLiteral("Waiting for the connection \u2014 next try in %1 s").arg(seconds),
            QStringLiteral("Waiting")));
        // Sleeps for one second at most, so that the text counts down; the last step is only as
        // long as the rest.
        const auto tick = std::chrono::milliseconds(std::min<qint64>(left, 1000));
        const auto woken = co_await qCoro(this, &GalleryUploadService::retryRequested, tick);
        if (woken)
            break;
    }
    setWaitingForConnection(false);
    // The wait ends by time, by tryNow or by a pause. Only the pause gives false, which makes
    // uploadQueue stop and leave the file pending.
    co_return !m_isCancelled;
}

void GalleryUploadService::tryNow()
{
    if (m_waitingForConnection)
        Q_EMIT retryRequested();
}

void GalleryUploadService::setWaitingForConnection(bool waiting)
{
    if (m_waitingForConnection == waiting)
        return;
    m_waitingForConnection = waiting;
    Q_EMIT waitingForConnectionChanged(waiting);
}

// Compares the file with the state stored when it was judged complete. The stored state is used up
// by the first call, and a record without one counts as unchanged.
bool GalleryUploadService::changedSinceJudged(qint64 recordId, const QString &path)
{
    const auto judged = m_judgedStates.constFind(recordId);
    if (judged == m_judgedStates.cend())
        return false;
    // Copied before the entry is erased, because the iterator is not valid afterwards.
    const FileIdentity expected = *judged;
    m_judgedStates.erase(judged);
    return FileIdentity::of(path) != expected;
}

// Writes the result of one file to the database, the shown lists and the run's counters. Failed
// and RetryLater spoil the overall result, Uploaded and AlreadyThere do not. A DbError from here
// goes up to uploadQueue and ends the run.
void GalleryUploadService::applyOutcome(const DbPendingUploads &record, const FileOutcome &outcome,
                                        LoopResult &result)
{
    const QString name = record.fileNameText();
    switch (outcome.kind) {
    case FileOutcome::Kind::Uploaded:
        m_database->updateAsUploaded(record.id);
        removePending(record.id);
        ++result.count;
        // The count already includes this file, so with ten files and the fourth just done, six
        // are left for the estimate.
        notePace(outcome.timings.bytesSent, result.total - result.count);
        qCDebug(lcUpload).noquote()
            << name << "uploaded:" << outcome.timings.bytesSent << "bytes; copy"
            << outcome.timings.preparation.count() / 1000000 << "ms, transfer"
            << outcome.timings.transfer.count() / 1000000 << "ms";
        Q_EMIT fileUploaded(outcome.timings);
        return;
    case FileOutcome::Kind::AlreadyThere:
        notify(QStringLiteral("File ") + name + QStringLiteral(" already exists in gallery"),
               QStringLiteral("Upload Warning"));
        m_database->deletePendingUpload(record.id);
        removePending(record.id);
        ++result.alreadyThere;
        return;
    case FileOutcome::Kind::Failed: {
        // The failure is stored with the record, which is how runPending knows to leave the file
        // out of later runs.
        m_database->markAsFailed(record.id, outcome.reason);
        DbPendingUploads failed = record;
        failed.failure = outcome.reason;
        updatePending(failed);
        notify(QStringLiteral("Failed to upload ") + name + QStringLiteral(": ") +
                   sentence(outcome.reason) +
                   QStringLiteral(" The service cannot take this file; it stays listed as failed "
                                  "until you remove it."),
               QStringLiteral("Upload Error"));
        result.overall = false;
        ++result.failed;
        return;
    }
    case FileOutcome::Kind::RetryLater:
        // The database is not touched, so the record is still pending there and the next run takes
        // it up again.
        ++result.retryLater;
        notify(QStringLiteral("Failed to upload ") + name + QStringLiteral(": ") +
                   sentence(outcome.reason) +
                   QStringLiteral(" It stays in the queue and will be retried."),
               QStringLiteral("Upload Error"));
        result.overall = false;
        return;
    }
}

// The path is taken by value because a copy made ahead is started by one file's step and awaited
// in another's. The measured time includes the wait for the cleanup.
QCoro::Task<GalleryUploadService::PreparedCopy> GalleryUploadService::makeCopy(QString path)
{
    QElapsedTimer clock;
    clock.start();
    // Copies left by an earlier run are deleted first, never a copy of this run.
    if (m_leftoverCleanup.isValid() && !m_leftoverCleanup.isFinished())
        co_await qCoro(m_leftoverCleanup).waitForFinished();
    const ImageConverter converter(maxResolution, m_workingFolder, m_workerPool);
    auto copy = co_await converter.convertImageInBackground(path);
    co_return PreparedCopy{std::move(copy), std::chrono::nanoseconds(clock.nsecsElapsed())};
}

QCoro::Task<GalleryUploadService::PreparedCopy>
GalleryUploadService::takeCopy(qint64 recordId, QString path, RunQueue *run)
{
    if (run->ahead && run->ahead->recordId == recordId) {
        // The task is moved out and the slot emptied before the wait, so nobody else can await the
        // same task and the slot is free for the next file. If the copy is not finished yet, only
        // the rest of its time is waited for.
        QCoro::Task<PreparedCopy> ahead = std::move(run->ahead->copy);
        run->ahead.reset();
        auto copy = co_await std::move(ahead);
        co_return copy;
    }
    // A copy for another record can be in the slot when a file is sent again after a lost
    // connection: the copy of its successor was already under way. It is deleted here and started
    // anew later.
    co_await discardCopyAhead(run);
    auto copy = co_await makeCopy(path);
    co_return copy;
}

void GalleryUploadService::startCopyAhead(RunQueue *run)
{
    // There is one slot, so at most one copy is made ahead and the working folder does not fill up
    // with copies of a long queue.
    if (!m_prepareAhead || run->ahead || m_isCancelled)
        return;
    // The next file that will be sent; records that its turn will skip are passed over.
    try {
        for (const DbPendingUploads &queued : std::as_const(run->waiting)) {
            const std::optional<DbPendingUploads> record = m_database->getPendingUpload(queued.id);
            if (!record || record->isFailed() || !record->filePath ||
                !isExistingFile(record->filePath))
                continue;
            // The copy starts right away and is stored without being awaited, so it is made while
            // the current file travels.
            if (record->downscale.value_or(false))
                run->ahead.emplace(RunQueue::Ahead{record->id, makeCopy(record->filePathText())});
            // The search ends at the first record that will be sent, whether or not it needs a
            // copy. If a failed record, a plain one and one to be down-scaled are waiting, nothing
            // is made ahead yet.
            return;
        }
    } catch (const DbError &e) {
        // Only a head start is lost; the file's own turn reads the queue again and reports.
        qCWarning(lcUpload).noquote() << "cannot look ahead in the upload queue:" << e.message();
    }
}

// With an id, only the copy for that record is dropped; without one, any copy is. The path is
// known only when the conversion has finished, so it is awaited before the file can be deleted.
QCoro::Task<> GalleryUploadService::discardCopyAhead(RunQueue *run, std::optional<qint64> recordId)
{
    if (!run->ahead || (recordId && run->ahead->recordId != *recordId))
        co_return;
    QCoro::Task<PreparedCopy> ahead = std::move(run->ahead->copy);
    run->ahead.reset();
    const PreparedCopy copy = co_await std::move(ahead);
    removeCopy(copy.path);
}

// Carries one file through address, copy, transfer and confirmation. Trouble with this file comes
// back as an outcome. What would hit the other files as well, a sign-in that is refused or a
// connection that is gone, is thrown, so that uploadQueue can end the run or wait.
QCoro::Task<GalleryUploadService::FileOutcome>
GalleryUploadService::sendFile(DbPendingUploads record, QString galleryId, RunQueue *run)
{
    using Kind = FileOutcome::Kind;
    const QString path = record.filePathText();
    // Made once, sent to every address this file gets; deleted when this step ends.
    CopyCleanup copy;
    // Kept apart from the path because a failed down-scale leaves no path either, and a second
    // pass with a renewed address must not try it again.
    bool copyTaken = false;
    UploadFileTimings timings;
    timings.recordId = record.id;
    timings.fileName = record.fileNameText();

    // A storage address that has expired (403) is renewed once.
    for (int attempt = 1;; ++attempt) {
        GalleryUploadUrlRequest request;
        request.filename = record.fileNameText();
        request.galleryId = galleryId;
        const auto answer = co_await m_repository->generateGalleryPreSignedUrl(request);
        if (!answer.success) {
            // Tested before any copy is made, so a name that is already in the gallery costs
            // neither a conversion nor a transfer.
            if (answer.errorCode == galleryImageExists)
                co_return FileOutcome{Kind::AlreadyThere, {}};
            const std::optional<ErrorType> type =
                answer.error ? std::optional<ErrorType>(answer.error->type()) : std::nullopt;
            // The sign-in is no longer accepted: every further file would be turned away the
            // same way, so the run ends here and the queue stays as it is.
            if (type == ErrorType::unauthorize)
                throw ApiError(ErrorType::unauthorize, messageOf(answer));
            // The service looked at this request and refused it (400, 404): retrying the same
            // file cannot help. Anything else may pass later.
            if (type == ErrorType::badRequest || type == ErrorType::notFound)
                co_return FileOutcome{Kind::Failed, messageOf(answer)};
            co_return FileOutcome{Kind::RetryLater, messageOf(answer)};
        }
        const GalleryUploadSignedUrl target = answer.data.value_or(GalleryUploadSignedUrl());

        if (!copyTaken) {
            copyTaken = true;
            if (record.downscale.value_or(false)) {
                const PreparedCopy prepared = co_await takeCopy(record.id, path, run);
                copy.path = prepared.path; // none: a failed down-scale sends the studio's file
                timings.preparation = prepared.took;
            }
            // This file is on its way: the next one's copy is made while it travels.
            startCopyAhead(run);
        }

        bool sent = false;
        std::optional<HttpReply> refusal;
        QString refusalText;
        QElapsedTimer transfer;
        // Started anew on each pass, so the time lost on an expired address is not counted as
        // transfer.
        transfer.start();
        try {
            sent = co_await m_repository->uploadGalleryImage(target.uploadUrl,
                                                             copy.path.value_or(path));
        } catch (const TransportError &e) {
            using TransportKind = TransportError::Kind;
            // No answer at all: the connection is gone and every further file would fail
            // the same way; the run ends. A file that cannot be read or an address that cannot
            // be used concerns this file only.
            if (!e.reply() && e.kind() != TransportKind::Other)
                throw;
            refusal = e.reply();
            refusalText = e.message();
        }
        // A null text means that the transfer did not throw. With a text but no reply, the trouble
        // lay with the file or the address, and a later run may have better luck.
        if (!refusalText.isNull()) {
            if (!refusal)
                co_return FileOutcome{Kind::RetryLater, refusalText};
            // Only the first pass may ask for a new address. A second 403 falls through to
            // RetryLater below, so the loop cannot go on endlessly.
            if (refusal->status == 403 && attempt == 1) {
                qCInfo(lcUpload).noquote()
                    << "the storage refused the address of" << record.fileNameText()
                    << "(expired?); asking for a new one";
                continue;
            }
            const auto [message, code] = envelope::errorDetails(*refusal, refusalText);
            // Bytes that are not a JPEG, and a file too large for the storage (413), would be
            // refused again, so they fail for good. Other refusals, such as a 500, are left for a
            // later run.
            if ((refusal->status == 400 && code == storageInvalidImage) || refusal->status == 413)
                co_return FileOutcome{Kind::Failed, message};
            co_return FileOutcome{Kind::RetryLater, refusalText};
        }
        if (!sent)
            co_return FileOutcome{Kind::RetryLater,
                                  QStringLiteral("The storage did not confirm that it kept the file")};

        timings.transfer = std::chrono::nanoseconds(transfer.nsecsElapsed());
        // The size of what really travelled, the copy if there is one. It is read here because the
        // copy is deleted as soon as this step ends.
        timings.bytesSent = QFileInfo(copy.path.value_or(path)).size();

        const auto confirmation = co_await m_repository->verifyGalleryUpload(target.tempImageId);
        // Bytes in the storage are not enough: the file counts as uploaded only once the service
        // confirms it. An answer that the upload was already verified says the same thing and is
        // no error.
        if (confirmation.success || confirmation.errorCode == uploadAlreadyVerified)
            co_return FileOutcome{Kind::Uploaded, {}, timings};
        if (confirmation.errorCode == galleryImageExists)
            co_return FileOutcome{Kind::AlreadyThere, {}};
        if (confirmation.errorCode == invalidImage)
            co_return FileOutcome{Kind::Failed, messageOf(confirmation)};
        if (confirmation.error && confirmation.error->type() == ErrorType::unauthorize)
            throw ApiError(ErrorType::unauthorize, messageOf(confirmation));
        // Not received, a server failure, an unreadable answer: not confirmed, so not done.
        co_return FileOutcome{Kind::RetryLater, messageOf(confirmation)};
    }
}

} // namespace pivra
