/*
 * Follows the files of watched folders from first sighting to upload. A listing fills
 * m_candidates; a file unchanged for stableFor is decoded on a worker, goes to m_ready when whole
 * and, once the gallery's names have been asked for and answered, into the upload queue and
 * m_queued, where upload signals or the end of a run settle it. Workers get copies and hand
 * results back through future watchers, so the shared maps need no lock, and each kind of job runs
 * one at a time. FolderWatchService keeps one FolderWatch per gallery, saves its record and passes
 * its signals on with the gallery id.
 */
#include "services/uploads/FolderWatchService.h"

#include "core/Async.h"
#include "core/Logging.h"
#include "core/UserNotifier.h"
#include "data/api/ApiClient.h"
#include "data/api/PageCursor.h"
#include "data/projects/ApiProjectProvider.h"
#include "data/projects/ProjectRepository.h"
#include "services/uploads/GalleryUploadService.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace pivra {
namespace {

using std::chrono::milliseconds;

// A burst of file-system events becomes one listing.
constexpr milliseconds eventCoalescing{100};
constexpr qint64 namesPageLimit = 100;

// The closing slash keeps siblings out: with the prefix /a/pics/ the file /a/pics2/x.jpg does not
// match. The root folder already ends in a slash and gets no second one.
QString folderPrefix(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    return clean.endsWith(u'/') ? clean : clean + u'/';
}

bool isInside(const QString &path, const QString &prefix)
{
    return QDir::cleanPath(path).startsWith(prefix);
}

// How often the files that are not stable yet are looked at again.
milliseconds pollInterval(const FolderWatchTimings &timings)
{
    // A quarter of the stable window, but at least 20 ms: 2000 ms gives a poll every 500 ms, while
    // 40 ms gives 20 ms and not 10.
    return std::max(milliseconds(20), timings.stableFor / 4);
}

// Reads the gallery page by page until the cursor reports no further one. A page that fails gives
// up the whole set, so the caller can tell an unread list from an empty gallery. The id is taken
// by value because the coroutine can outlive the call that started it.
QCoro::Task<std::optional<QSet<QString>>> fetchGalleryNames(ProjectRepository *repository,
                                                            QString galleryId)
{
    QSet<QString> names;
    PageCursor cursor;
    for (;;) {
        ApiResponse<BasePaginationResponse<GalleryImage>> page;
        try {
            page = co_await repository->getGalleryImages(galleryId, cursor.offset(), namesPageLimit);
        } catch (const std::exception &e) {
            qCWarning(lcUpload).noquote()
                << "cannot read the gallery's file names:" << QString::fromLocal8Bit(e.what());
            co_return std::nullopt;
        }
        if (!page.success || !page.data) {
            qCWarning(lcUpload).noquote()
                << "cannot read the gallery's file names:" << page.messageOr(QString());
            co_return std::nullopt;
        }
        const auto &results = page.data->results;
        for (const GalleryImage &image : results) {
            if (image.fileName)
                names.insert(*image.fileName);
        }
        if (!cursor.advance(results.size(), page.data->count))
            co_return names;
    }
}

} // namespace

// --- one watched folder

FolderWatch::FolderWatch(FolderWatchRecord watch, GalleryUploadService *uploads,
                         DbController *database, ProjectRepository *repository,
                         FolderWatchTimings timings, QObject *parent)
    : QObject(parent)
    , m_watch(std::move(watch))
    , m_uploads(uploads)
    , m_database(database)
    , m_repository(repository)
    , m_timings(timings)
{
    // Cleaned once here, because loadQueueState() compares it as plain text with absolutePath(),
    // which has no trailing slash.
    m_watch.folder = QDir::cleanPath(m_watch.folder);
    // The one timer that is not single-shot: it finds changes that no file-system event announced.
    // The others are started when there is something to look at.
    m_rescanTimer.setInterval(m_timings.rescanInterval);
    m_soonTimer.setSingleShot(true);
    m_soonTimer.setInterval(eventCoalescing);
    m_pollTimer.setSingleShot(true);
    m_pollTimer.setInterval(pollInterval(m_timings));
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(m_timings.retryInterval);

    // Each event starts the timer anew, so the listing comes 100 ms after the last event of a
    // burst. While events keep coming faster than that, only the periodic rescan gets through.
    connect(&m_fsWatcher, &QFileSystemWatcher::directoryChanged, &m_soonTimer,
            qOverload<>(&QTimer::start));
    connect(&m_rescanTimer, &QTimer::timeout, this, &FolderWatch::requestScan);
    connect(&m_soonTimer, &QTimer::timeout, this, &FolderWatch::requestScan);
    connect(&m_pollTimer, &QTimer::timeout, this, &FolderWatch::pollCandidates);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] {
        if (!m_queued.isEmpty())
            m_uploads->sendPending(m_watch.galleryId);
    });
    // A job counts as running until its result was handled here: a watcher given a new future
    // before it delivered the last one drops that result.
    connect(&m_listingJob, &QFutureWatcher<FolderListing>::finished, this, [this] {
        // Cleared before the handler, which may start the next listing and set the flag again;
        // clearing it afterwards would hide that job.
        m_listing = false;
        onListing(m_listingJob.result());
    });
    connect(&m_statJob, &QFutureWatcher<QList<std::optional<ScannedFile>>>::finished, this, [this] {
        m_statting = false;
        // m_statPaths is still the list this job was given, since pollCandidates() rewrites it
        // only while no such job runs. Result i therefore belongs to path i.
        onStates(m_statPaths, m_statJob.result());
    });
    connect(&m_checkJob, &QFutureWatcher<CompletenessCheck>::finished, this, [this] {
        m_checking = false;
        onCheck(m_checkJob.result());
    });
    connect(m_uploads, &GalleryUploadService::fileUploaded, this, &FolderWatch::onFileUploaded);
    connect(m_uploads, &GalleryUploadService::fileChangedBeforeSend, this,
            &FolderWatch::onFileChanged);
    connect(m_uploads, &GalleryUploadService::runFinished, this, &FolderWatch::onRunFinished);
}

// The worker functions hold copies of their arguments and never touch this object, so they may run
// on after it is gone.
FolderWatch::~FolderWatch()
{
    // The workers finish on their own; their results are no longer wanted.
    m_listingJob.disconnect(this);
    m_statJob.disconnect(this);
    m_checkJob.disconnect(this);
}

// The queue is read before the first listing, so files recorded in an earlier session already
// count as handled and are not tracked again. The gallery's names may arrive later; complete files
// wait in m_ready until then.
void FolderWatch::start()
{
    loadQueueState();
    loadGalleryNames();
    m_rescanTimer.start();
    requestScan();
}

FolderWatchStatus FolderWatch::status() const
{
    return {m_watch.galleryId, m_watch.folder, m_watch.recursive, m_paused, m_sent,
            waitingCount(),    m_lines};
}

// A broken file that was reported is not counted, since nothing more happens to it until it
// changes. With 3 queued, 2 ready and 4 candidates, 1 of them reported, the answer is 8.
int FolderWatch::waitingCount() const
{
    int beingCompleted = 0;
    for (const auto &[path, candidate] : m_candidates) {
        if (!candidate.reported)
            ++beingCompleted;
    }
    return int(m_queued.size()) + beingCompleted + int(m_ready.size());
}

// Names are compared exactly and without their folder, so files of one name in two sub-folders
// count as the same picture.
bool FolderWatch::isKnown(const QString &name) const
{
    return m_galleryNames.contains(name) || m_queueNames.contains(name);
}

void FolderWatch::addLine(const QString &line)
{
    qCInfo(lcUpload).noquote() << "watch of" << m_watch.folder << "-" << line;
    // One line comes in per call, so dropping one is enough to keep the history at maxLines.
    m_lines.append(line);
    if (m_lines.size() > maxLines)
        m_lines.removeFirst();
    Q_EMIT lineAdded(line);
    Q_EMIT statusChanged();
}

// What the queue already holds for the gallery: names that are not queued again, files of this
// folder that were sent, and those still waiting (also from before the program was closed).
void FolderWatch::loadQueueState()
{
    const QString prefix = folderPrefix(m_watch.folder);
    QList<DbPendingUploads> records;
    try {
        records = m_database->getAllUploads(m_watch.galleryId);
    } catch (const DbError &e) {
        addLine(QStringLiteral("The upload queue cannot be read: %1").arg(e.message()));
        return;
    }
    bool sendable = false;
    for (const DbPendingUploads &record : records) {
        // Names are taken from every record of the gallery, also failed ones and those of other
        // folders. Only the path bookkeeping below is limited to what this watch lists.
        m_queueNames.insert(record.fileNameText());
        // Only files this watch would list: a folder watched without its sub-folders does not
        // take over (and withdraw) queued files of a sub-folder.
        const bool listed = m_watch.recursive
                                ? isInside(record.filePathText(), prefix)
                                : QFileInfo(record.filePathText()).absolutePath() == m_watch.folder;
        if (!listed)
            continue;
        // Uploaded and failed records count as handled too: their files may still lie in the
        // folder, and each listing would track them again.
        m_handledPaths.insert(record.filePathText());
        if (record.isUploaded) {
            ++m_sent;
        } else if (!record.isFailed()) {
            m_queued.insert(record.id, {record.filePathText(), record.fileNameText()});
            sendable = true;
        }
    }
    if (sendable)
        m_uploads->sendPending(m_watch.galleryId);
    Q_EMIT statusChanged();
}

void FolderWatch::loadGalleryNames()
{
    // The answer can arrive after the watch was deleted; the pointer is null then and the names
    // are dropped.
    QPointer<FolderWatch> self(this);
    auto task = fetchGalleryNames(m_repository, m_watch.galleryId);
    task.then([self](std::optional<QSet<QString>> names) {
        if (self)
            self->onGalleryNames(std::move(names));
    });
}

void FolderWatch::onGalleryNames(std::optional<QSet<QString>> names)
{
    if (names) {
        m_galleryNames = std::move(*names);
    } else {
        // Without the list, the service still turns away a name it holds when the file is sent.
        addLine(QStringLiteral("The gallery's file names could not be read; pictures are sent "
                               "and the service turns away names it already holds."));
    }
    // Set after a failure as well, otherwise complete files would wait in m_ready for ever.
    m_namesLoaded = true;
    queueReady();
}

// A request during a listing is remembered, because that listing may already have passed the place
// that changed. However many arrive, they lead to one further listing.
void FolderWatch::requestScan()
{
    if (m_listing) {
        m_rescanAgain = true;
        return;
    }
    startScan();
}

void FolderWatch::startScan()
{
    m_rescanAgain = false;
    m_listing = true;
    m_listingJob.setFuture(QtConcurrent::run(&listJpegFiles, m_watch.folder, m_watch.recursive));
}

// onListing() calls this each time, so the early return is what keeps the user from getting a
// notice with every listing; signals go out only on a change.
void FolderWatch::setPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    Q_EMIT pausedChanged(paused);
    Q_EMIT statusChanged();
}

void FolderWatch::onListing(const FolderListing &listing)
{
    if (!listing.folderExists) {
        // Nothing is withdrawn: the files are on the card or share that went away.
        if (!m_candidates.empty() || !m_ready.isEmpty()) {
            // Their stable windows would go on counting while nothing can be read. The files are
            // found anew, with a full window, when the folder is back; m_queued stays as it is.
            m_candidates.clear();
            m_ready.clear();
        }
        setPaused(true);
    } else {
        setPaused(false);
        // A folder that came back (or a new sub-folder) is watched again.
        const QStringList watched = m_fsWatcher.directories();
        // The comparison uses the watcher's own list because QFileSystemWatcher forgets a
        // directory that was deleted. A list kept here would still name it, and it would not be
        // watched again after its return.
        QStringList added;
        for (const QString &folder : listing.folders) {
            if (!watched.contains(folder))
                added.append(folder);
        }
        if (!added.isEmpty()) {
            const QStringList refused = m_fsWatcher.addPaths(added);
            if (!refused.isEmpty())
                qCInfo(lcUpload).noquote()
                    << refused.size() << "folders cannot be watched for events (system limit?);"
                    << "the periodic listing finds their files";
        }

        QSet<QString> present;
        present.reserve(listing.files.size());
        for (const ScannedFile &file : listing.files) {
            present.insert(file.path);
            // A handled path is queued, sent, failed or left out for its name. A picture edited
            // after it was sent is therefore not sent a second time.
            if (!m_handledPaths.contains(file.path))
                track(file);
        }
        std::erase_if(m_candidates,
                      [&](const auto &entry) { return !present.contains(entry.first); });
        m_ready.removeIf([&](const ScannedFile &file) { return !present.contains(file.path); });
        withdrawRemoved(present);
        m_listedOnce = true;
        evaluate();
        Q_EMIT statusChanged();
    }
    // Reached for a missing folder too, so a request that came in during the listing is not lost.
    // m_listing is already false here, which allows the new job.
    if (m_rescanAgain)
        startScan();
}

// A file of the folder that is not queued yet: its state is followed until it is complete.
void FolderWatch::track(const ScannedFile &file)
{
    auto it = m_candidates.find(file.path);
    if (it == m_candidates.end()) {
        Candidate candidate;
        candidate.state = file;
        candidate.unchangedFor.start();
        m_candidates.emplace(file.path, std::move(candidate));
        return;
    }
    Candidate &candidate = it->second;
    // The same state leaves the clock running, so repeated sightings do not delay a file. A new
    // state restarts it and forgets the broken verdict, which gives a reported file another
    // chance. The checking flag stays, because a running decode still has to come back to
    // onCheck().
    if (!candidate.state.sameState(file)) {
        candidate.state = file;
        candidate.unchangedFor.restart();
        candidate.brokenState.reset();
        candidate.reported = false;
    }
}

void FolderWatch::pollCandidates()
{
    // Polling does not end by returning here: a running job leads to evaluate(), and so does the
    // first listing after a pause, and evaluate() starts the timer again when needed.
    if (m_statting || m_paused)
        return;
    m_statPaths.clear();
    // Broken files too, until they are reported: a writer may only have paused.
    for (const auto &[path, candidate] : m_candidates) {
        // A file being decoded is judged by the snapshots around the decode. A reported one is
        // left to the listings, which notice when it changes.
        if (!candidate.checking && !candidate.reported)
            m_statPaths.append(path);
    }
    if (m_statPaths.isEmpty())
        return;
    m_statting = true;
    m_statJob.setFuture(QtConcurrent::run(&statFiles, m_statPaths));
}

void FolderWatch::onStates(const QStringList &paths,
                           const QList<std::optional<ScannedFile>> &states)
{
    // An empty state means the path is gone or no longer a regular file; it is forgotten at once
    // instead of at the next listing.
    for (qsizetype i = 0; i < paths.size() && i < states.size(); ++i) {
        if (states.at(i))
            track(*states.at(i));
        else
            m_candidates.erase(paths.at(i));
    }
    evaluate();
}

// Starts the decode of files that stayed unchanged long enough, reports files that stay broken,
// and looks again soon at those that are not settled yet.
void FolderWatch::evaluate()
{
    bool unsettled = false;
    for (auto &[path, candidate] : m_candidates) {
        // No poll is needed for a file being decoded, as onCheck() ends in evaluate() again.
        if (candidate.checking)
            continue;
        // A broken file is not decoded again while its state stays the same. If stableFor were 2 s
        // and incompleteAfter 30 s, it would be decoded about 2 s after its last change and
        // reported at the first evaluation from 30 s on.
        if (candidate.brokenState) {
            if (!candidate.reported &&
                candidate.unchangedFor.elapsed() >= m_timings.incompleteAfter.count()) {
                candidate.reported = true;
                const QString name = QFileInfo(path).fileName();
                addLine(QStringLiteral("%1 is not a complete JPEG picture (%2); it is not sent "
                                       "unless it changes.")
                            .arg(name, candidate.brokenReason));
                Q_EMIT fileFailed(name, candidate.brokenReason);
            }
            // Once reported, the file no longer keeps the poll timer going.
            unsettled = unsettled || !candidate.reported;
            continue;
        }
        unsettled = true;
    }
    startNextCheck();
    // A timer that is already running is left alone, since restarting it with each listing would
    // keep pushing the poll back.
    if (unsettled && !m_pollTimer.isActive())
        m_pollTimer.start();
}

// Starts at most one decode, for the first file in the map's order that has been unchanged long
// enough. m_checkJob can follow a single future, so the others wait until onCheck() has handled
// this one and evaluate() calls here again.
void FolderWatch::startNextCheck()
{
    if (m_checking || m_paused)
        return;
    for (auto &[path, candidate] : m_candidates) {
        if (candidate.checking || candidate.brokenState ||
            candidate.unchangedFor.elapsed() < m_timings.stableFor.count())
            continue;
        candidate.checking = true;
        m_checking = true;
        m_checkJob.setFuture(QtConcurrent::run(&checkCompleteness, path));
        return;
    }
}

void FolderWatch::onCheck(const CompletenessCheck &check)
{
    // The candidate may have been dropped during the decode, by a listing that missed the file or
    // found the folder gone. The verdict is then ignored.
    auto it = m_candidates.find(check.path);
    if (it != m_candidates.end()) {
        Candidate &candidate = it->second;
        candidate.checking = false;
        if (!check.before || !check.after) {
            m_candidates.erase(it);
        } else if (!check.before->sameState(candidate.state) ||
                   !check.after->sameState(candidate.state)) {
            // Written to while it was looked at: not complete, and its window starts again.
            track(*check.after);
            // Restarted here as well, because track() leaves the clock alone when it already holds
            // this state, for example after a listing recorded the change while the decode ran.
            candidate.unchangedFor.restart();
        } else if (check.complete()) {
            m_candidates.erase(it);
            // What is sent must be this file in this state: the queue checks again before.
            m_ready.append(*check.after);
            // Does nothing while the gallery's names are unknown; onGalleryNames() calls it again.
            queueReady();
        } else {
            // The clock is not restarted, so incompleteAfter counts from the file's last change
            // and not from this decode.
            candidate.brokenState = candidate.state;
            candidate.brokenReason = check.error;
        }
    }
    evaluate();
}

// Records the complete files, once the gallery's names are known; a name the gallery or its
// queue already holds is left out.
void FolderWatch::queueReady()
{
    if (!m_namesLoaded || m_ready.isEmpty())
        return;
    QStringList paths;
    QList<FileIdentity> judged;
    // The list is taken over whole before any signal goes out, so a slot that leads back here does
    // not find the same files again.
    const QList<ScannedFile> ready = std::exchange(m_ready, {});
    for (const ScannedFile &file : ready) {
        const QString &path = file.path;
        const QString name = QFileInfo(path).fileName();
        // Marked before the name is checked, so a file left out for its name is not tracked,
        // decoded and reported again with every listing.
        m_handledPaths.insert(path);
        if (isKnown(name)) {
            addLine(QStringLiteral("%1 is not queued: the gallery already holds a file of this "
                                   "name.")
                        .arg(name));
            continue;
        }
        // Entered at once, so the names within one batch are compared too: of a/1.jpg and b/1.jpg
        // only the first is queued.
        m_queueNames.insert(name);
        paths.append(path);
        // Kept at the same index as its path, to be matched with the record below.
        judged.append(file.identity);
    }
    if (paths.isEmpty()) {
        Q_EMIT statusChanged();
        return;
    }
    const QList<DbPendingUploads> records =
        m_uploads->queueFiles(paths, m_watch.galleryId, m_watch.downscale);
    // Relies on queueFiles() returning records in the order of the paths, with only the tail left
    // out. With 5 paths and 3 records, paths 0 to 2 are paired with their judged states, and 3 and
    // 4 go to the loop below.
    for (qsizetype i = 0; i < records.size(); ++i) {
        const DbPendingUploads &record = records.at(i);
        m_uploads->expectFileState(record.id, judged.at(i));
        m_queued.insert(record.id, {record.filePathText(), record.fileNameText()});
        Q_EMIT fileQueued(record.filePathText(), record.id);
    }
    // Files the queue could not record (its failure was reported) are looked at again later.
    for (qsizetype i = records.size(); i < paths.size(); ++i) {
        // Both entries have to go: the path would be skipped by the next listing, and the name
        // would make the file look like its own duplicate.
        m_handledPaths.remove(paths.at(i));
        m_queueNames.remove(QFileInfo(paths.at(i)).fileName());
    }
    Q_EMIT statusChanged();
}

// Queued files that left the folder before they were sent leave the queue too.
void FolderWatch::withdrawRemoved(const QSet<QString> &present)
{
    // The ids are collected first because the second loop changes m_queued.
    QList<qint64> gone;
    for (auto it = m_queued.cbegin(); it != m_queued.cend(); ++it) {
        if (!present.contains(it->path))
            gone.append(it.key());
    }
    for (const qint64 id : gone) {
        // Taken out before the call, so a signal that arrives during the withdrawal finds no entry
        // and adds no second report.
        const Queued file = m_queued.take(id);
        m_handledPaths.remove(file.path);
        if (m_uploads->withdrawUploads({id}) == 1) {
            // The name is free again, so a file put back under it can be queued.
            m_queueNames.remove(file.name);
            addLine(QStringLiteral("%1 was removed from the folder before it was sent; it left "
                                   "the queue.")
                        .arg(file.name));
        } else {
            // Sent or ended meanwhile: the run's end says what became of it.
            m_queued.insert(id, file);
            m_handledPaths.insert(file.path);
        }
    }
}

// The queue found the file changed since it was judged complete: it waits again.
void FolderWatch::onFileChanged(qint64 recordId)
{
    const auto it = m_queued.find(recordId);
    if (it == m_queued.end())
        return;
    // Copied, because erasing the entry makes the iterator invalid.
    const Queued file = *it;
    m_queued.erase(it);
    m_handledPaths.remove(file.path);
    m_queueNames.remove(file.name);
    addLine(QStringLiteral("%1 changed after it was found complete; it waits until it is "
                           "complete again.")
                .arg(file.name));
    // With its path no longer handled, the listing tracks the file as a new one, which has to pass
    // the whole stable window and a decode again.
    requestScan();
    Q_EMIT statusChanged();
}

void FolderWatch::onFileUploaded(const UploadFileTimings &timings)
{
    // The upload service is shared by the watches of all galleries, so an id that this watch did
    // not queue is ignored.
    const auto it = m_queued.find(timings.recordId);
    if (it == m_queued.end())
        return;
    const QString name = it->name;
    // The path and the name stay in their sets, which keeps the sent file from being queued again
    // while it lies in the folder.
    m_queued.erase(it);
    ++m_sent;
    Q_EMIT fileSent(name);
    Q_EMIT statusChanged();
}

// What became of the files that the run did not upload.
void FolderWatch::onRunFinished(const QString &galleryId)
{
    if (galleryId != m_watch.galleryId || m_queued.isEmpty())
        return;
    // A copy of the keys, since entries are removed inside the loop.
    const QList<qint64> ids = m_queued.keys();
    bool leftPending = false;
    for (const qint64 id : ids) {
        std::optional<DbPendingUploads> record;
        try {
            record = m_database->getUpload(id);
        } catch (const DbError &e) {
            qCWarning(lcUpload).noquote() << "cannot read the queue:" << e.message();
            // The entries not looked at yet stay in m_queued and are settled when a later run
            // ends.
            return;
        }
        const Queued file = m_queued.value(id);
        if (!record) {
            // Refused as already in the gallery (the queue said so), or removed by the user.
            m_queued.remove(id);
            addLine(QStringLiteral("%1 left the queue without being sent.").arg(file.name));
        } else if (record->isUploaded) {
            // Catches a file whose upload signal found no entry, such as one that
            // withdrawRemoved() had just taken out and put back. onFileUploaded() removes what it
            // counts, so no file is counted twice.
            m_queued.remove(id);
            ++m_sent;
            Q_EMIT fileSent(file.name);
        } else if (record->isFailed()) {
            m_queued.remove(id);
            addLine(QStringLiteral("%1 could not be sent: %2").arg(file.name, *record->failure));
            Q_EMIT fileFailed(file.name, *record->failure);
        } else {
            leftPending = true;
        }
    }
    // Each run that ends with files still waiting schedules the next attempt after retryInterval.
    // While the user has paused the gallery, no attempt is scheduled.
    if (leftPending && !m_uploads->isPausedByUser(m_watch.galleryId))
        m_retryTimer.start();
    Q_EMIT statusChanged();
}

// --- the service

FolderWatchService::FolderWatchService(GalleryUploadService *uploads, DbController *database,
                                       std::unique_ptr<ProjectRepository> repository,
                                       UserNotifier *notifier, FolderWatchTimings timings,
                                       QObject *parent)
    : QObject(parent)
    , m_uploads(uploads)
    , m_database(database)
    , m_repository(std::move(repository))
    , m_notifier(notifier)
    , m_timings(timings)
{}

FolderWatchService::~FolderWatchService()
{
    // As children of this object the watches would be deleted only by the QObject base, after
    // m_repository is gone. Deleting them here keeps their pointers to it valid to the end.
    qDeleteAll(m_watches);
}

FolderWatchService *FolderWatchService::to()
{
    return ServiceRegistry::instance().findOrPut<FolderWatchService>(
        [] {
            // The notifier is only looked up, not created; without one, notify() writes to the log
            // alone.
            return std::make_unique<FolderWatchService>(
                GalleryUploadService::to(), DbController::to(),
                std::make_unique<ProjectRepository>(
                    std::make_unique<ApiProjectProvider>(ApiClient::to())),
                ServiceRegistry::instance().find<UserNotifier>());
        },
        QString::fromLatin1(tag));
}

void FolderWatchService::notify(const QString &message, const QString &title)
{
    qCInfo(lcUpload).noquote() << title + QStringLiteral(": ") + message;
    if (m_notifier)
        m_notifier->showSnackbar(message, title);
}

// Checks the input, saves the record and only then replaces the running watch, so a failed save
// leaves the gallery's earlier watch at work. On failure the reason goes into why, which may be
// null.
bool FolderWatchService::startWatching(const QString &galleryId, const QString &folder,
                                       bool recursive, bool downscale, QString *why)
{
    const auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QFileInfo info(folder);
    if (galleryId.isEmpty())
        return fail(QStringLiteral("No gallery was given."));
    // A relative path is refused because its meaning depends on the working directory, which can
    // differ when the saved watch is resumed.
    if (!QDir::isAbsolutePath(folder) || !info.isDir())
        return fail(QStringLiteral("%1 is not a folder of this computer.").arg(folder));
    const FolderWatchRecord watch{galleryId, info.absoluteFilePath(), recursive, downscale};
    if (!m_database || (!m_database->isOpen() && !m_database->initDatabase()))
        return fail(QStringLiteral("The upload queue cannot be used: %1")
                        .arg(m_database ? m_database->openError() : QString()));
    try {
        m_database->saveFolderWatch(watch);
    } catch (const DbError &e) {
        return fail(e.message());
    }
    // The earlier watch has to go before run() enters the new one, which would overwrite its
    // pointer and leave it working unseen. A replacement emits watchStarted but no watchStopped.
    if (isWatching(galleryId))
        delete m_watches.take(galleryId);
    run(watch);
    return true;
}

// The watch stops even when its record cannot be removed; the user is told, and the record left
// behind would start it again with resumeSavedWatches(). Files already queued are not withdrawn.
void FolderWatchService::stopWatching(const QString &galleryId)
{
    if (m_database && m_database->isOpen()) {
        try {
            m_database->removeFolderWatch(galleryId);
        } catch (const DbError &e) {
            notify(e.message(), QStringLiteral("Upload Queue Error"));
        }
    }
    if (FolderWatch *watch = m_watches.take(galleryId)) {
        delete watch;
        Q_EMIT watchStopped(galleryId);
    }
}

// Leaves the saved records alone, unlike stopWatching(), so resumeSavedWatches() can bring the
// same watches back.
void FolderWatchService::suspendAll()
{
    const QStringList galleries = m_watches.keys();
    for (const QString &galleryId : galleries) {
        delete m_watches.take(galleryId);
        Q_EMIT watchStopped(galleryId);
    }
}

void FolderWatchService::resumeSavedWatches()
{
    if (!m_database || (!m_database->isOpen() && !m_database->initDatabase()))
        return;
    QList<FolderWatchRecord> saved;
    try {
        saved = m_database->folderWatches();
    } catch (const DbError &e) {
        notify(e.message(), QStringLiteral("Upload Queue Error"));
        return;
    }
    for (const FolderWatchRecord &watch : saved) {
        // A gallery that is already watched keeps its watch, so a repeated call starts nothing
        // twice.
        if (!isWatching(watch.galleryId))
            run(watch);
    }
}

void FolderWatchService::setDownscale(const QString &galleryId, bool downscale)
{
    FolderWatch *watch = m_watches.value(galleryId);
    if (!watch || watch->record().downscale == downscale)
        return;
    // The running watch takes the choice first and keeps it even when saving fails; a later start
    // from the saved record would then bring back the old one.
    watch->setDownscale(downscale);
    try {
        m_database->saveFolderWatch(watch->record());
    } catch (const DbError &e) {
        notify(e.message(), QStringLiteral("Upload Queue Error"));
    }
}

std::optional<FolderWatchStatus> FolderWatchService::status(const QString &galleryId) const
{
    if (const FolderWatch *watch = m_watches.value(galleryId))
        return watch->status();
    return std::nullopt;
}

QStringList FolderWatchService::watchedGalleries() const
{
    return m_watches.keys();
}

FolderWatch *FolderWatchService::watch(const QString &galleryId) const
{
    return m_watches.value(galleryId);
}

void FolderWatchService::run(const FolderWatchRecord &record)
{
    auto *watch =
        new FolderWatch(record, m_uploads, m_database, m_repository.get(), m_timings, this);
    m_watches.insert(record.galleryId, watch);
    // The lambdas need a copy of their own, because record is a reference that may not last beyond
    // this call.
    const QString galleryId = record.galleryId;
    connect(watch, &FolderWatch::statusChanged, this,
            [this, galleryId] { Q_EMIT statusChanged(galleryId); });
    connect(watch, &FolderWatch::fileQueued, this,
            [this, galleryId](const QString &path, qint64 id) {
                Q_EMIT fileQueued(galleryId, path, id);
            });
    connect(watch, &FolderWatch::fileSent, this,
            [this, galleryId](const QString &name) { Q_EMIT fileSent(galleryId, name); });
    connect(watch, &FolderWatch::fileFailed, this,
            [this, galleryId](const QString &name, const QString &reason) {
                Q_EMIT fileFailed(galleryId, name, reason);
            });
    // The plain pointer is enough: the watch is the sender, so the connection ends with it.
    connect(watch, &FolderWatch::pausedChanged, this, [this, watch, galleryId](bool paused) {
        const QString folder = watch->record().folder;
        if (paused)
            notify(QStringLiteral("The watched folder %1 is not available (card removed or share "
                                  "unmounted). Watching goes on when it is back.")
                       .arg(folder),
                   QStringLiteral("Watch Paused"));
        else
            notify(QStringLiteral("The watched folder %1 is back; watching goes on.").arg(folder),
                   QStringLiteral("Watch Resumed"));
        Q_EMIT pausedChanged(galleryId, paused);
    });
    // Started only after it was entered and connected, because start() can emit statusChanged at
    // once and a slot may then ask for status(). That signal can thus come before watchStarted.
    watch->start();
    Q_EMIT watchStarted(galleryId);
}

} // namespace pivra
