#pragma once

#include "core/Registry.h"
#include "services/uploads/DbController.h"
#include "services/uploads/FolderScan.h"

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

namespace pivra {

class GalleryUploadService;
class ProjectRepository;
class UserNotifier;
struct UploadFileTimings;

// How a folder watch decides and how often it looks.
struct FolderWatchTimings
{
    // A file is complete once its size and time stamp stayed the same this long (and it decodes).
    std::chrono::milliseconds stableFor{2000};
    // A full listing of the folder, for what the file-system watcher misses (network shares,
    // the per-user limit of watches) and to notice a folder that went away or came back.
    std::chrono::milliseconds rescanInterval{5000};
    // A file that stayed unchanged this long and still is not a whole JPEG is reported.
    std::chrono::milliseconds incompleteAfter{30000};
    // Files that an attempt left pending (no answer, a server failure) are tried again.
    std::chrono::milliseconds retryInterval{60000};
};

// What the panel shows of a watch.
struct FolderWatchStatus
{
    QString galleryId;
    QString folder;
    bool recursive = false;
    bool paused = false; // the folder is not there (card removed, share unmounted)
    int sent = 0;        // files of this folder uploaded to the gallery
    int waiting = 0;     // found and not uploaded yet: being completed, or queued
    QStringList lines;   // what happened to single files, newest last
};

// Watches one folder for one gallery: every JPEG that lands in it is queued once it is complete
// (unchanged for the stability window and decodable as a whole JPEG), through the upload
// queue's records and runs, never twice, and never while it is still being written.
//
// What is known: the gallery's file names (the service's list, read when the watch starts) and
// every record the queue holds for the gallery. A file whose name is among them is not queued
// (as a drop would be refused by name). Listings, time stamps and decoding run on worker
// threads; this object only compares their results. UI thread only.
class FolderWatch : public QObject
{
    Q_OBJECT
public:
    FolderWatch(FolderWatchRecord watch, GalleryUploadService *uploads, DbController *database,
                ProjectRepository *repository, FolderWatchTimings timings,
                QObject *parent = nullptr);
    ~FolderWatch() override;

    void start();
    const FolderWatchRecord &record() const { return m_watch; }
    void setDownscale(bool downscale) { m_watch.downscale = downscale; }
    FolderWatchStatus status() const;

    static constexpr int maxLines = 50;

Q_SIGNALS:
    void statusChanged();
    // A complete file was recorded in the queue.
    void fileQueued(const QString &path, qint64 recordId);
    void fileSent(const QString &fileName);
    void fileFailed(const QString &fileName, const QString &reason);
    void pausedChanged(bool paused);
    void lineAdded(const QString &line);

private:
    struct Candidate
    {
        ScannedFile state;
        QElapsedTimer unchangedFor; // since its current state was first seen
        bool checking = false;
        // The state a decode found broken: not checked again until it changes.
        std::optional<ScannedFile> brokenState;
        QString brokenReason;
        bool reported = false;
    };
    struct Queued
    {
        QString path;
        QString name;
    };

    void loadQueueState();
    void loadGalleryNames();
    void onGalleryNames(std::optional<QSet<QString>> names);
    void requestScan();
    void startScan();
    void onListing(const FolderListing &listing);
    void setPaused(bool paused);
    void pollCandidates();
    void onStates(const QStringList &paths, const QList<std::optional<ScannedFile>> &states);
    void track(const ScannedFile &file);
    void evaluate();
    void startNextCheck();
    void onCheck(const CompletenessCheck &check);
    void queueReady();
    void onFileUploaded(const UploadFileTimings &timings);
    void onFileChanged(qint64 recordId);
    void onRunFinished(const QString &galleryId);
    void withdrawRemoved(const QSet<QString> &present);
    void addLine(const QString &line);
    int waitingCount() const;
    bool isKnown(const QString &name) const;

    FolderWatchRecord m_watch;
    GalleryUploadService *m_uploads;
    DbController *m_database;
    ProjectRepository *m_repository;
    FolderWatchTimings m_timings;

    QFileSystemWatcher m_fsWatcher;
    QTimer m_rescanTimer;
    QTimer m_soonTimer;
    QTimer m_pollTimer;
    QTimer m_retryTimer;
    QFutureWatcher<FolderListing> m_listingJob;
    QFutureWatcher<QList<std::optional<ScannedFile>>> m_statJob;
    QStringList m_statPaths;
    QFutureWatcher<CompletenessCheck> m_checkJob;
    bool m_listing = false;
    bool m_statting = false;
    bool m_checking = false;
    bool m_rescanAgain = false;

    bool m_namesLoaded = false;
    bool m_listedOnce = false;
    bool m_paused = false;
    QSet<QString> m_galleryNames; // from the service
    QSet<QString> m_queueNames;   // of the gallery's queue records
    QSet<QString> m_handledPaths; // queued, or left out because of their name
    std::map<QString, Candidate> m_candidates;
    QList<ScannedFile> m_ready; // complete, waiting for the gallery's names
    QHash<qint64, Queued> m_queued;
    int m_sent = 0;
    QStringList m_lines;
};

// The folder watches of all galleries: one per gallery, remembered in the upload queue database
// and started again with the program (resumeSavedWatches). Front ends (the gallery screen, the
// command line) start and stop watches here and follow them through the signals.
//
// A long-lived service (never deleted by routes), registered under the tag "folder_watch".
class FolderWatchService : public QObject, public Service
{
    Q_OBJECT
public:
    static constexpr const char *tag = "folder_watch";

    FolderWatchService(GalleryUploadService *uploads, DbController *database,
                       std::unique_ptr<ProjectRepository> repository, UserNotifier *notifier,
                       FolderWatchTimings timings = {}, QObject *parent = nullptr);
    ~FolderWatchService() override;

    // The registered service, or a new one over the registered upload service, database and
    // notifier, registered under the tag.
    static FolderWatchService *to();

    // Starts watching `folder` for the gallery (replacing the gallery's earlier watch) and
    // remembers it. False, with the reason in `why`, when the folder cannot be watched.
    bool startWatching(const QString &galleryId, const QString &folder, bool recursive,
                       bool downscale, QString *why = nullptr);
    void stopWatching(const QString &galleryId);
    // Starts every remembered watch that is not running yet; once per sign-in is enough.
    void resumeSavedWatches();
    // Signing out: every running watch stops (nothing is sent without a signed-in user) but
    // stays remembered, so the next sign-in starts it again.
    void suspendAll();
    // The gallery's down-scale choice changed: files queued from now on keep the new one.
    void setDownscale(const QString &galleryId, bool downscale);

    bool isWatching(const QString &galleryId) const { return m_watches.contains(galleryId); }
    std::optional<FolderWatchStatus> status(const QString &galleryId) const;
    QStringList watchedGalleries() const;
    FolderWatch *watch(const QString &galleryId) const;

Q_SIGNALS:
    void watchStarted(const QString &galleryId);
    void watchStopped(const QString &galleryId);
    // Anything the panel shows changed (counts, pause, lines).
    void statusChanged(const QString &galleryId);
    void fileQueued(const QString &galleryId, const QString &path, qint64 recordId);
    void fileSent(const QString &galleryId, const QString &fileName);
    void fileFailed(const QString &galleryId, const QString &fileName, const QString &reason);
    void pausedChanged(const QString &galleryId, bool paused);

private:
    void run(const FolderWatchRecord &watch);
    void notify(const QString &message, const QString &title);

    GalleryUploadService *m_uploads;
    DbController *m_database;
    std::unique_ptr<ProjectRepository> m_repository;
    UserNotifier *m_notifier;
    FolderWatchTimings m_timings;
    QHash<QString, FolderWatch *> m_watches;
};

} // namespace pivra
