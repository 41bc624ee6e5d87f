#pragma once

#include "core/Registry.h"
#include "services/uploads/DbPendingUploads.h"
#include "services/uploads/FolderScan.h"
#include "services/uploads/UploadProgress.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class QThreadPool;

namespace pivra {

class DbController;
class ProjectRepository;
class UserNotifier;

// How long the steps of one uploaded file took: for the developer log and the upload benchmark.
struct UploadFileTimings
{
    qint64 recordId = DbPendingUploads::unassignedId;
    QString fileName;
    qint64 bytesSent = 0;
    // Making the down-scaled copy on the worker, start to finish (zero when none was made).
    std::chrono::nanoseconds preparation{0};
    // The PUT of the bytes that the storage accepted.
    std::chrono::nanoseconds transfer{0};
};

// The upload queue: moves image files from the local disk into one gallery of the service.
//
// A run keeps only the JPEG files of what it is given, records every one of them in the upload
// queue database before the first byte is sent, and then uploads them strictly one at a time:
// upload address, optional down-scaled copy (worker thread), PUT of the bytes, confirmation,
// record marked uploaded. A run that is paused, fails or is killed leaves its remaining files
// recorded; resumeUploads() sends them later.
//
// While a file travels, the next file's copy is made on the worker, so on a slow link the
// pixel work costs no time of its own. Never more than one file ahead: a copy made for a file
// that is then not sent (paused, removed, already in the gallery, gone from disk) is deleted
// as soon as that is known, and the run always waits for that copy before it ends.
//
// Each record keeps the down-scale choice it was recorded with, so a run never depends on which
// gallery screen was opened last. Only a definite answer about a file finishes its record: a
// confirmed upload, or "already in the gallery". A file the service refuses as an image is kept,
// marked failed with the reason, and skipped by later runs; every other failure (no answer,
// time-out, 5xx, 408/429, an expired storage address after one renewal, an unreadable reply)
// leaves the record pending for the next resume. Files that are missing on disk are kept and
// skipped until they are back.
//
// Only one run exists at a time, across all galleries. A pause (cancelUpload) lets the file in
// hand finish; a drop or resume that arrives while that paused run is still finishing waits for
// it to end and then starts as usual, so two runs never overlap. runFinished() tells every
// interested screen that a run ended.
//
// A long-lived service (never deleted by routes), registered under the tag "gallery_management".
// Its state lives here; notices go through the registered UserNotifier, so the window and the
// command-line tool drive it the same way. A failing queue database never escapes as an
// exception from the operations the screens call: it is reported, naming the file. UI thread
// only.
class GalleryUploadService : public QObject, public Service
{
    Q_OBJECT
    Q_PROPERTY(bool isUploading READ isUploading NOTIFY isUploadingChanged)
    Q_PROPERTY(bool isCancelled READ isCancelled NOTIFY isCancelledChanged)
    Q_PROPERTY(bool hasUploadProgress READ hasUploadProgress NOTIFY uploadProgressChanged)
    Q_PROPERTY(pivra::UploadProgress uploadProgress READ uploadProgressOrEmpty NOTIFY
                   uploadProgressChanged)
    Q_PROPERTY(QList<pivra::DbPendingUploads> pendingUploads READ pendingUploads NOTIFY
                   pendingUploadsChanged)
    Q_PROPERTY(QList<pivra::DbPendingUploads> selectedUploads READ selectedUploads NOTIFY
                   selectedUploadsChanged)
    Q_PROPERTY(QString currentGalleryId READ currentGalleryId NOTIFY currentGalleryIdChanged)
    Q_PROPERTY(bool progressPanelShown READ progressPanelShown NOTIFY progressPanelShownChanged)

public:
    static constexpr const char *tag = "gallery_management";
    static constexpr int maxResolution = 2600;
    static constexpr std::chrono::milliseconds defaultFinishPause{2000};

    GalleryUploadService(std::unique_ptr<ProjectRepository> repository, DbController *database,
                         UserNotifier *notifier, QObject *parent = nullptr);
    ~GalleryUploadService() override;

    // The registered service, or a new one (over its own repository, the registered ApiClient,
    // DbController and UserNotifier), registered under the tag.
    static GalleryUploadService *to();

    // Also starts removing the copies an abruptly ended earlier run left behind.
    void onInit() override;
    void onClose() override;

    // Starts a run over newly chosen files; `downscale` (the gallery's choice, taken now) is
    // recorded with each file. True when every file that reached the upload step was uploaded
    // or refused as already present; false otherwise and when no run started.
    QCoro::Task<bool> uploadFiles(QStringList paths, QString galleryId, bool downscale);
    // Starts a run over the gallery's pending records that are neither failed nor missing. Each
    // is sent as its record says: a down-scaled copy when it was recorded so, otherwise (also for
    // records older than that choice) the file as it is on disk.
    QCoro::Task<bool> resumeUploads(QString galleryId);
    // Pause: the run stops before its next file; its remaining files stay pending.
    void cancelUpload();
    // A run waiting for the connection tries again at once.
    void tryNow();
    bool isWaitingForConnection() const { return m_waitingForConnection; }
    // While waiting: the seconds left before the next try.
    int retryInSeconds() const { return m_retryInSeconds; }
    // The run's smoothed speed and the time left ("8.4 MB/s · about 3 min left"), once a few
    // files have gone; empty before.
    QString paceLine() const { return m_paceText; }
    static QString paceText(double bytesPerSecond, double secondsLeft);

    // How long a run waits after a file got no answer: `first`, doubled at each further try,
    // never more than `longest` (tests shorten them).
    struct RetryDelays
    {
        std::chrono::milliseconds first{2000};
        std::chrono::milliseconds longest{60000};
    };
    void setRetryDelays(RetryDelays delays) { m_retryDelays = delays; }

    // Replaces pendingUploads with every pending record of the gallery (with a path): files not
    // found on disk are kept, marked missing; failed ones keep their reason. False (and the
    // failure reported) when the queue database could not be read.
    bool loadPendingUploadsForGallery(const QString &galleryId);
    void toggleSelection(const DbPendingUploads &record);
    // Removes the ticked records from the queue; a running run does not send them.
    void deleteSelectedUploads();
    // Removes these records from the queue (as the ticked ones are removed).
    void deleteUploads(QList<DbPendingUploads> records);

    // Records files that a watched folder delivered (in one transaction, like a drop) and has them
    // sent: a run of this gallery that is going takes them at the end of its queue; otherwise a
    // run over the gallery's pending files starts as soon as no other run is going, instead of
    // being refused. While the user has paused this gallery's uploads they are only recorded.
    // Answers the records made; a queue failure is reported and records none of them.
    QList<DbPendingUploads> queueFiles(const QStringList &paths, const QString &galleryId,
                                       bool downscale);
    // Has the gallery's pending files sent, as queueFiles does, without recording new ones.
    void sendPending(const QString &galleryId);
    // Withdraws records without a notice (a watched file that was removed before it was sent);
    // a run that holds them does not send them. Answers how many were still waiting.
    int withdrawUploads(const QList<qint64> &ids);
    // The record's file was judged complete in this state (a folder watch): right before it is
    // sent the file is compared with it, and one that changed is withdrawn with
    // fileChangedBeforeSend instead of being sent.
    void expectFileState(qint64 recordId, const FileIdentity &identity)
    {
        m_judgedStates.insert(recordId, identity);
    }
    // The user paused this gallery's uploads and has not resumed them since.
    bool isPausedByUser(const QString &galleryId) const
    {
        return m_isCancelled && m_currentGalleryId == galleryId;
    }

    // Deletes, on a worker thread, the copies left in the working folder by a run that ended
    // abruptly. Runs wait for it before they make a copy of their own.
    QFuture<int> removeLeftoverCopies();
    bool isActiveGallery(const QString &galleryId) const { return m_currentGalleryId == galleryId; }

    bool isUploading() const { return m_isUploading; }
    bool isCancelled() const { return m_isCancelled; }
    // True from the start of a run until it has completely ended (also after a pause, while
    // the file in hand is still being finished).
    bool isRunActive() const { return m_runActive; }
    bool hasUploadProgress() const { return m_uploadProgress.has_value(); }
    std::optional<UploadProgress> uploadProgress() const { return m_uploadProgress; }
    UploadProgress uploadProgressOrEmpty() const
    {
        return m_uploadProgress.value_or(UploadProgress());
    }
    QList<DbPendingUploads> pendingUploads() const { return m_pendingUploads; }
    QList<DbPendingUploads> selectedUploads() const { return m_selectedUploads; }
    QString currentGalleryId() const { return m_currentGalleryId; }
    bool progressPanelShown() const { return m_progressPanelShown; }

    // The pause between the "Finished" progress and the closing notice (tests shorten it).
    void setFinishPause(std::chrono::milliseconds pause) { m_finishPause = pause; }
    // Where down-scaled copies are written (default <documents>/PivraStudio/uploading).
    void setWorkingFolder(QString folder) { m_workingFolder = std::move(folder); }
    // The threads that make the copies (default: the application's global pool).
    void setWorkerPool(QThreadPool *pool) { m_workerPool = pool; }
    // Whether the next file's copy is made while the current file travels (on by default; the
    // benchmark turns it off to measure what it gains).
    void setPrepareAhead(bool on) { m_prepareAhead = on; }
    // How long a run started by sendPending waits for more files before it ends, so files that
    // land one after another are sent by one run (tests shorten it).
    void setLinger(std::chrono::milliseconds linger) { m_linger = linger; }

    // The skipped-files report for a non-empty list of names.
    static QString skippedFilesMessage(const QStringList &names);

Q_SIGNALS:
    // The four change streams, each with the new value.
    void isUploadingChanged(bool isUploading);
    void uploadProgressChanged(const pivra::UploadProgress &progress);
    void selectedUploadsChanged(const QList<pivra::DbPendingUploads> &selected);
    void pendingUploadsChanged(const QList<pivra::DbPendingUploads> &pending);

    void isCancelledChanged(bool isCancelled);
    void currentGalleryIdChanged(const QString &galleryId);
    void progressPanelShownChanged(bool shown);
    // A run began / ended completely (after its closing steps), however it ended. Every screen
    // that shows the gallery listens for its end.
    void runStarted(const QString &galleryId);
    void runFinished(const QString &galleryId, bool result);
    // The run begins to send this record (asks for its upload address).
    void uploadStarted(qint64 recordId, const QString &galleryId);
    // Records were added to the queue of the run that is going.
    void runQueueGrew();
    // A file was uploaded and confirmed; how long its copy and its transfer took.
    void fileUploaded(const pivra::UploadFileTimings &timings);
    // A file changed after it was judged complete; its record left the queue unsent.
    void fileChangedBeforeSend(qint64 recordId);
    void waitingForConnectionChanged(bool waiting);
    void paceTextChanged(const QString &text);
    // "Try now", or the network came back: a run waiting for the connection tries at once.
    void retryRequested();

private:
    struct LoopResult
    {
        int count = 0;
        int total = 0;
        bool overall = true;
        QStringList missing; // names of files skipped because they were not found
        int alreadyThere = 0; // refused: the gallery holds a file of that name
        int failed = 0;       // refused for good
        int retryLater = 0;   // no definite answer: still pending

        // What became of the files that were not uploaded ("1 already in the gallery, 1 failed");
        // empty when every file was.
        QString shortfall() const;
    };
    // What became of one file.
    struct FileOutcome
    {
        enum class Kind {
            Uploaded,     // confirmed by the service
            AlreadyThere, // the gallery holds a file of this name
            Failed,       // the service cannot take this file
            RetryLater,   // no definite answer: stays pending
        };
        Kind kind;
        QString reason;
        UploadFileTimings timings; // of an uploaded file
    };
    struct PreparedCopy
    {
        std::optional<QString> path; // nothing: the file goes as it is
        std::chrono::nanoseconds took{0};
    };
    // What a run holds while it works through its queue.
    struct RunQueue
    {
        QList<DbPendingUploads> waiting; // after the file in hand, in order
        // The next file's copy while it is made; awaited before the run ends, always.
        struct Ahead
        {
            qint64 recordId;
            QCoro::Task<PreparedCopy> copy;
        };
        std::optional<Ahead> ahead;
        QString galleryId;
        int total = 0;
        // When the queue is empty, how long to wait for more files before the run ends.
        std::chrono::milliseconds linger{0};
    };

    QCoro::Task<bool> waitForRunSlot(QString galleryId);
    bool ensureDatabase();
    void beginRun(const QString &galleryId);
    void endRun(const QString &galleryId, bool result);
    QCoro::Task<bool> runNewFiles(QStringList paths, QString galleryId, bool downscale);
    QCoro::Task<LoopResult> uploadQueue(QList<DbPendingUploads> queue, QString galleryId,
                                        std::chrono::milliseconds linger = {});
    QCoro::Task<bool> runPending(QString galleryId, bool quietWhenEmpty,
                                 std::chrono::milliseconds linger);
    QCoro::Task<> sendPendingWhenFree(QString galleryId);
    QCoro::Task<FileOutcome> sendFile(DbPendingUploads record, QString galleryId, RunQueue *run);
    QCoro::Task<PreparedCopy> makeCopy(QString path);
    // The file's copy: the one made ahead for it, or one made now.
    QCoro::Task<PreparedCopy> takeCopy(qint64 recordId, QString path, RunQueue *run);
    // Starts the copy of the next file that will be sent, when it wants one.
    void startCopyAhead(RunQueue *run);
    // Waits for the copy made ahead (for this record only, when given) and deletes it.
    QCoro::Task<> discardCopyAhead(RunQueue *run, std::optional<qint64> recordId = std::nullopt);
    // After a file got no answer: waits 2, 4, 8... seconds (at most 60) with a countdown on the
    // panel, or until tryNow() or a pause. False when paused meanwhile.
    QCoro::Task<bool> waitForConnection(int attempt, int done, int total);
    void setWaitingForConnection(bool waiting);
    void resetRunPace();
    void notePace(qint64 bytesSent, int filesLeft);
    // Whether a file judged complete (expectFileState) is no longer in that state; forgets it.
    bool changedSinceJudged(qint64 recordId, const QString &path);
    void applyOutcome(const DbPendingUploads &record, const FileOutcome &outcome,
                      LoopResult &result);
    void finishProgress(const LoopResult &result);
    void handleSkippedFiles(const QStringList &names);
    void reportMissingFiles(const QStringList &names);
    void reportRunFailure(const QString &text);
    void reportDatabaseFailure(const QString &text);

    void notify(const QString &message, const QString &title);
    void setIsUploading(bool value);
    void setIsCancelled(bool value);
    void setCurrentGalleryId(const QString &galleryId);
    void setUploadProgress(UploadProgress progress);
    // Takes a record off the lists shown (pending and ticked).
    void removePending(qint64 id);
    // Replaces a record shown in the pending list with its new state.
    void updatePending(const DbPendingUploads &record);
    QString workingFolder() const;
    void showGlobalProgressOverlay();
    void removeGlobalOverlay();

    std::unique_ptr<ProjectRepository> m_repository;
    DbController *m_database;
    UserNotifier *m_notifier;

    std::optional<UploadProgress> m_uploadProgress;
    bool m_isUploading = false;
    bool m_isCancelled = false;
    bool m_runActive = false;
    QList<DbPendingUploads> m_pendingUploads;
    QHash<qint64, FileIdentity> m_judgedStates; // by record id
    bool m_waitingForConnection = false;
    struct RunPace
    {
        QElapsedTimer sinceLastFile;
        double secondsPerFile = 0;
        double bytesPerSecond = 0;
        int files = 0;
    };
    RunPace m_pace;
    QString m_paceText;
    int m_retryInSeconds = 0;
    RetryDelays m_retryDelays;
    QList<DbPendingUploads> m_selectedUploads;
    QString m_currentGalleryId;
    bool m_progressPanelShown = false;
    std::chrono::milliseconds m_finishPause = defaultFinishPause;
    QString m_workingFolder;
    QThreadPool *m_workerPool = nullptr;
    bool m_prepareAhead = true;
    QFuture<int> m_leftoverCleanup;
    std::chrono::milliseconds m_linger{3000};
    // The queue of the run that is going (while it works through it), so files can join it.
    RunQueue *m_activeRun = nullptr;
    // Galleries whose pending files wait for the current run to end.
    QSet<QString> m_sendWhenFree;
};

// Tells front ends that exist before the upload service (the window's progress panel) which
// instance is live; the service is created lazily, by the first gallery visit.
class GalleryUploadServiceTracker : public QObject
{
    Q_OBJECT
public:
    static GalleryUploadServiceTracker *instance();
    GalleryUploadService *service() const { return m_service; }

Q_SIGNALS:
    void serviceChanged();

private:
    friend class GalleryUploadService;
    GalleryUploadServiceTracker() = default;
    void setService(GalleryUploadService *service);

    QPointer<GalleryUploadService> m_service;
};

} // namespace pivra
