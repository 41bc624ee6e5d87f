#pragma once

#include "core/Error.h"
#include "core/Registry.h"
#include "services/uploads/DbPendingUploads.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <memory>
#include <optional>

namespace pivra {

// A folder that a gallery watches for new pictures.
struct FolderWatchRecord
{
    QString galleryId;
    QString folder;
    bool recursive = false; // sub-folders too
    bool downscale = true;  // the gallery's down-scale choice, given to every file it queues
};

// A failure of the upload queue database (not open, a statement that failed).
class DbError : public Error
{
public:
    using Error::Error;
};

// Owns the local upload-queue database: an SQLite file in <documents>/PivraStudio/, with a
// write-ahead journal and synchronous=NORMAL, so every committed write survives a crash or a
// kill of the process. Each write is one statement and its own transaction; a drop of many files
// is one transaction for all. Registered permanently at start-up.
//
// The schema is versioned with PRAGMA user_version; each migration runs in a transaction of its
// own. A file written by a newer version of the program is never changed or deleted: the queue
// stays unavailable and openError() says why.
//
// Only used from the thread that created it (the UI thread). Writes and reads fail with
// DbError (whose text names the database file) while the database is not open, and when a
// statement fails (disk full, read-only or locked file, damaged file); the file is never
// replaced or emptied because of a failure.
class DbController : public QObject, public Registrable
{
    Q_OBJECT
public:
    // The schema version this program writes.
    static constexpr int schemaVersion = 3;
    static constexpr const char *fileName = "upload_queue.sqlite";

    // `folder` empty: <documents>/PivraStudio.
    explicit DbController(QString folder = {}, QObject *parent = nullptr);
    ~DbController() override;

    static DbController *to();

    // <documents>/PivraStudio, where the database and the working folder of copies live.
    static QString defaultFolder();

    // The creation hook opens the database; the disposal hook closes it.
    void onInit() override { initDatabase(); }
    void onClose() override { closeDb(); }

    // Opens (creating the folder, the file and the schema when needed). True when open.
    bool initDatabase();
    void closeDb();

    bool isOpen() const { return m_open; }
    // Why the queue is not available (empty while open, or before the first open).
    QString openError() const { return m_openError; }
    QString databasePath() const;
    // The user_version found in the file when it was opened (0 for a new file).
    int foundVersion() const { return m_foundVersion; }

    // Stores a new record and writes its assigned id into it.
    void insertPendingUpload(DbPendingUploads &record);
    // Stores new records in one transaction, all or none (a kill half-way leaves none), and
    // writes their ids into them. A drop of thousands of files is recorded at once.
    void insertPendingUploads(QList<DbPendingUploads> &records);
    // Marks the record as uploaded; nothing happens when no record has this id.
    void updateAsUploaded(qint64 id);
    // Keeps the record, marked as a file the service cannot take, with the reason.
    void markAsFailed(qint64 id, const QString &reason);
    // Deletes the record with this id, if any. Always true.
    bool deletePendingUpload(qint64 id);
    // The gallery's records that are not uploaded yet (exact match of the id), oldest first.
    QList<DbPendingUploads> getAllPendingUploads(const QString &galleryId);
    // Every record of the gallery, uploaded or not, oldest first.
    QList<DbPendingUploads> getAllUploads(const QString &galleryId);
    // The record with this id while it is still waiting to be uploaded.
    std::optional<DbPendingUploads> getPendingUpload(qint64 id);
    // The record with this id, in whatever state it is.
    std::optional<DbPendingUploads> getUpload(qint64 id);

    // The watched folders, one per gallery: saving a gallery's watch replaces its earlier one.
    void saveFolderWatch(const FolderWatchRecord &watch);
    void removeFolderWatch(const QString &galleryId);
    QList<FolderWatchRecord> folderWatches();

private:
    struct Statements;

    void requireOpen() const;
    // Both answer empty text on success, otherwise the reason.
    QString openConnection();
    QString migrate(QSqlDatabase &db);
    QString migrationFailure(int version, const QSqlError &error) const;
    QList<DbPendingUploads> select(QSqlQuery &query);
    // The failure of a statement, naming the database file; finishes the statement.
    DbError failure(const QString &what, QSqlQuery &query) const;
    void write(const QString &what, QSqlQuery &query);

    QString m_folder;
    QString m_connectionName;
    bool m_open = false;
    QString m_openError;
    int m_foundVersion = 0;
    std::unique_ptr<Statements> m_statements;
};

} // namespace pivra
