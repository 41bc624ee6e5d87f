/*
 * Keeps a queue of files to upload, and the folder watched for each gallery, in one SQLite file.
 * initDatabase() must succeed first: it opens the file, checks its version, migrates it and
 * prepares the statements that later calls reuse. The record and watch methods start with
 * requireOpen() and report failures by throwing DbError, whereas opening reports them as a
 * returned text. Queue reads end in select(), which turns rows into records, and single-statement
 * updates and deletes end in write(). closeDb() undoes the opening, also after a partial one.
 */
#include "services/uploads/DbController.h"

#include "core/Logging.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <atomic>

namespace pivra {
namespace {

// Qt keeps connections in a process-wide table by name, and adding a name twice replaces the first
// connection. The counter gives each controller its own name, so several can exist side by side.
std::atomic<int> connectionCounter{0};

// The statements of each schema version, applied in order from the version found in the file.
const QStringList &migrationSteps(int version)
{
    // A file at version 2 runs only step 3, so editing an earlier step changes new files but never
    // reaches existing ones. A schema change therefore goes in as a new step at the end, together
    // with a higher schemaVersion.
    static const QList<QStringList> steps = {
        // 1: the queue of files and the (unused) project table.
        {
            QStringLiteral("CREATE TABLE pending_uploads ("
                           " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " fileName TEXT,"
                           " filePath TEXT,"
                           " galleryId TEXT NOT NULL DEFAULT '',"
                           " isUploaded INTEGER NOT NULL DEFAULT 0,"
                           " typeId TEXT)"),
            // Gallery ids compare byte for byte (BINARY): "AbC" never matches "abc".
            QStringLiteral("CREATE INDEX pending_uploads_gallery ON pending_uploads"
                           " (galleryId COLLATE BINARY, isUploaded)"),
            QStringLiteral("CREATE TABLE db_projects ("
                           " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " imageUrl TEXT,"
                           " title TEXT,"
                           " uuid TEXT)"),
        },
        // 2: the down-scale choice of each file, and why the service refused a file. Records of
        // version 1 keep NULL in both: sent as they are on disk, not failed.
        {
            QStringLiteral("ALTER TABLE pending_uploads ADD COLUMN downscale INTEGER"),
            QStringLiteral("ALTER TABLE pending_uploads ADD COLUMN failure TEXT"),
        },
        // 3: the folder each gallery watches, so that a watch starts again with the program.
        {
            QStringLiteral("CREATE TABLE folder_watches ("
                           " galleryId TEXT PRIMARY KEY COLLATE BINARY,"
                           " folder TEXT NOT NULL,"
                           " recursive INTEGER NOT NULL DEFAULT 0,"
                           " downscale INTEGER NOT NULL DEFAULT 1)"),
        },
    };
    // Versions count from 1 and the list from 0: version 3 is at index 2.
    return steps.at(version - 1);
}

QString errorText(const QSqlError &error)
{
    // SQLite's own words ("database disk image is malformed") say it best; Qt's addition
    // ("Unable to fetch row") only when there are none.
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

// Keeps a NULL column apart from an empty text: NULL gives nullopt, "" gives an empty string.
std::optional<QString> optionalText(const QSqlQuery &q, int column)
{
    if (q.isNull(column))
        return std::nullopt;
    return q.value(column).toString();
}

// Three results: NULL gives nullopt (no choice recorded), 0 gives false and any other number true.
std::optional<bool> optionalFlag(const QSqlQuery &q, int column)
{
    if (q.isNull(column))
        return std::nullopt;
    return q.value(column).toInt() != 0;
}

// The counterpart of optionalText() for writing: a default QVariant is bound as SQL NULL.
QVariant orNull(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

// select() reads these columns by position, 0 for id up to 7 for failure, so the order here and
// the indexes there must change together.
const QString recordColumns = QStringLiteral(
    "id, fileName, filePath, galleryId, isUploaded, typeId, downscale, failure");

} // namespace

// The prepared queries that live as long as the connection. They hold on to it, so closeDb()
// destroys them before it removes the connection.
struct DbController::Statements
{
    explicit Statements(const QSqlDatabase &db)
        : insert(db)
        , markUploaded(db)
        , markFailed(db)
        , remove(db)
        , selectPending(db)
        , selectAll(db)
        , selectOnePending(db)
    {}

    // Lets openConnection() apply a setting to all the queries in one loop; a query added below
    // must be listed here too.
    QList<QSqlQuery *> all()
    {
        return {&insert,        &markUploaded, &markFailed,      &remove,
                &selectPending, &selectAll,    &selectOnePending};
    }

    QSqlQuery insert;
    QSqlQuery markUploaded;
    QSqlQuery markFailed;
    QSqlQuery remove;
    QSqlQuery selectPending;
    QSqlQuery selectAll;
    QSqlQuery selectOnePending;
};

// Nothing is opened or created on disk here; that waits for initDatabase().
DbController::DbController(QString folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder.isEmpty() ? defaultFolder() : std::move(folder))
    , m_connectionName(QStringLiteral("pivra-upload-queue-%1").arg(++connectionCounter))
{}

DbController::~DbController()
{
    closeDb();
}

DbController *DbController::to()
{
    return ServiceRegistry::instance().find<DbController>();
}

QString DbController::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/PivraStudio");
}

QString DbController::databasePath() const
{
    return m_folder + u'/' + QString::fromLatin1(fileName);
}

// Calling it again while open does nothing. After a failure the reason stays in m_openError for
// requireOpen() to repeat, and closeDb() removes the half-made connection so that a later call can
// start afresh.
bool DbController::initDatabase()
{
    if (m_open)
        return true;
    m_openError = openConnection();
    if (!m_openError.isEmpty()) {
        qCWarning(lcDb).noquote() << "the upload queue is unavailable:" << m_openError;
        closeDb();
        return false;
    }
    m_open = true;
    qCDebug(lcDb).noquote() << "upload queue open:" << databasePath();
    return true;
}

// Returns an empty text on success and the reason otherwise. The order matters: version check,
// journal settings, migration, then the statements, which need the migrated columns.
QString DbController::openConnection()
{
    if (!QDir().mkpath(m_folder))
        return QStringLiteral("cannot create the folder %1").arg(m_folder);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(databasePath());
    // Another process (the command-line tool) may hold the write lock for a moment.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        return QStringLiteral("cannot open %1: %2").arg(databasePath(), errorText(db.lastError()));

    // The version is read before anything writes to the file.
    {
        // The block ends this query before the journal mode is changed, since SQLite refuses that
        // switch while a read is still open on the connection.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
            return QStringLiteral("cannot read %1: %2")
                .arg(databasePath(), errorText(q.lastError()));
        // A new file answers 0, so its migration starts at step 1.
        m_foundVersion = q.value(0).toInt();
    }
    if (m_foundVersion > schemaVersion) {
        return (QStringLiteral(
                    "%1 was written by a newer version of Pivra Studio (queue format %2; this "
                    "version knows up to %3). The file is left untouched.")
                    .arg(databasePath())
                    .arg(m_foundVersion)
                    .arg(schemaVersion));
    }

    {
        // The page size has to be set before the switch below, because SQLite cannot change it
        // once the file is in WAL mode.
        QSqlQuery q(db);
        // Records are small: small pages keep the journal write of each commit small (a new
        // file only; an existing one keeps its page size).
        if (m_foundVersion == 0)
            q.exec(QStringLiteral("PRAGMA page_size=1024"));
        // SQLite answers with the mode now in force and may keep the old one without raising an
        // error, so the answer itself is compared.
        if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next() ||
            q.value(0).toString().compare(u"wal", Qt::CaseInsensitive) != 0)
            return QStringLiteral("cannot switch %1 to write-ahead logging: %2")
                .arg(databasePath(), errorText(q.lastError()));
        // Checkpoints (which flush to disk) every 4 MB of journal rather than every 1 MB.
        q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=4000"));
        // The checkpoint limit above counts pages: 4000 pages of 1024 bytes are about 4 MB, and
        // more in a file with larger pages. With WAL, NORMAL syncs at checkpoints instead of at
        // every commit, so a power cut can lose the latest commits but does not corrupt the file.
        if (!q.exec(QStringLiteral("PRAGMA synchronous=NORMAL")))
            return QStringLiteral("cannot configure %1: %2")
                .arg(databasePath(), errorText(q.lastError()));
    }

    if (const QString failure = migrate(db); !failure.isEmpty())
        return failure;

    m_statements = std::make_unique<Statements>(db);
    Statements &s = *m_statements;
    const QString select = QStringLiteral("SELECT ") + recordColumns +
                           QStringLiteral(" FROM pending_uploads WHERE ");
    // Placeholders are bound by position, so their order here must match the bindValue() calls.
    // The chain stops at the first statement that fails to prepare. Ordering by id returns files
    // in the order they were recorded, and markFailed skips a file that is already uploaded.
    const bool prepared =
        s.insert.prepare(QStringLiteral("INSERT INTO pending_uploads (fileName, filePath, "
                                        "galleryId, isUploaded, typeId, downscale, failure)"
                                        " VALUES (?, ?, ?, ?, ?, ?, ?)")) &&
        s.markUploaded.prepare(
            QStringLiteral("UPDATE pending_uploads SET isUploaded = 1 WHERE id = ?")) &&
        s.markFailed.prepare(QStringLiteral(
            "UPDATE pending_uploads SET failure = ? WHERE id = ? AND isUploaded = 0")) &&
        s.remove.prepare(QStringLiteral("DELETE FROM pending_uploads WHERE id = ?")) &&
        s.selectPending.prepare(select +
                                QStringLiteral("galleryId = ? AND isUploaded = 0 ORDER BY id")) &&
        s.selectAll.prepare(select + QStringLiteral("galleryId = ? ORDER BY id")) &&
        s.selectOnePending.prepare(select + QStringLiteral("id = ? AND isUploaded = 0"));
    if (!prepared)
        return QStringLiteral("cannot prepare the queue statements of %1: %2")
            .arg(databasePath(), errorText(db.lastError()));
    // Rows are read once from first to last, so Qt need not cache them for going back.
    for (QSqlQuery *q : s.all())
        q->setForwardOnly(true);

    return {};
}

// Each version has its own transaction. If step 3 fails on a file found at version 1, step 2 stays
// committed and the next opening goes on from version 2.
QString DbController::migrate(QSqlDatabase &db)
{
    for (int version = m_foundVersion + 1; version <= schemaVersion; ++version) {
        QSqlQuery q(db);
        // IMMEDIATE takes the write lock before the version is read again. A plain BEGIN would
        // take it only at the first write, and two processes could both see the old version and
        // run the same step.
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return QStringLiteral("cannot update %1 to queue format %2: %3")
                .arg(databasePath())
                .arg(version)
                .arg(errorText(q.lastError()));
        // Another process may have migrated the file while this one waited for the lock.
        int current = 0;
        if (q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
            current = q.value(0).toInt();
        // Closes the version read before the same query object goes on to change the schema.
        q.finish();
        QString failure;
        // When another process has already reached this version, neither branch runs and an empty
        // transaction is committed. For example, a file found at 1 but now at 3 passes through
        // rounds 2 and 3 without running a statement.
        if (current > schemaVersion) {
            failure =
                QStringLiteral(
                    "%1 was written by a newer version of Pivra Studio (queue format %2). The file "
                    "is left untouched.")
                    .arg(databasePath())
                    .arg(current);
        } else if (current < version) {
            // The steps and the new version number share the transaction, so the file never shows
            // a version whose tables are only partly there.
            for (const QString &statement : migrationSteps(version)) {
                if (!q.exec(statement)) {
                    failure = migrationFailure(version, q.lastError());
                    break;
                }
            }
            // PRAGMA takes no bound values; the version is this program's own constant.
            if (failure.isEmpty() &&
                !q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)))
                failure = migrationFailure(version, q.lastError());
        }
        if (failure.isEmpty() && !q.exec(QStringLiteral("COMMIT")))
            failure = migrationFailure(version, q.lastError());
        // Also covers a COMMIT that failed and left the transaction open. The reason is already
        // stored as text, so the ROLLBACK cannot replace it.
        if (!failure.isEmpty()) {
            q.exec(QStringLiteral("ROLLBACK"));
            return failure;
        }
        qCDebug(lcDb) << "upload queue migrated to version" << version;
    }
    return {};
}

QString DbController::migrationFailure(int version, const QSqlError &error) const
{
    return QStringLiteral("cannot update %1 to queue format %2: %3")
        .arg(databasePath())
        .arg(version)
        .arg(errorText(error));
}

// Can be called at any time, even twice or before any opening. m_openError is left as it is,
// because initDatabase() calls this right after a failure and the reason is still needed.
void DbController::closeDb()
{
    m_open = false;
    // The queries go first: Qt warns, and leaves queries unusable, when a connection is removed
    // while something still uses it.
    m_statements.reset();
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            // The inner block destroys this handle before removeDatabase() for the same reason.
            // The false argument keeps the lookup from opening the connection.
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

// An empty m_openError means that the queue was never opened, or was closed after a good opening;
// otherwise the stored reason of the failed opening is passed on.
void DbController::requireOpen() const
{
    if (!m_open) {
        throw DbError(m_openError.isEmpty()
                          ? QStringLiteral("The upload queue %1 is not open.").arg(databasePath())
                          : QStringLiteral("The upload queue is unavailable: ") + m_openError);
    }
}

// The error is read before finish(), which clears it and resets the statement for its next use.
// The exception is returned, and the caller throws it.
DbError DbController::failure(const QString &what, QSqlQuery &query) const
{
    const QString why = errorText(query.lastError());
    query.finish();
    return DbError(QStringLiteral("Cannot %1 in the upload queue %2: %3").arg(what, databasePath(), why));
}

// Every write is a single statement, which SQLite runs as a transaction of its own: all of it
// is committed, or nothing.
void DbController::write(const QString &what, QSqlQuery &query)
{
    // A statement that matches no row is not an error, so updating or deleting an unknown id
    // passes quietly.
    if (!query.exec())
        throw failure(what, query);
    query.finish();
}

// Starts no transaction of its own, so it works alone as well as inside insertPendingUploads(). An
// id already in the record is ignored, and the new one is stored only after the insert has
// succeeded.
void DbController::insertPendingUpload(DbPendingUploads &record)
{
    requireOpen();
    QSqlQuery &q = m_statements->insert;
    q.bindValue(0, orNull(record.fileName));
    q.bindValue(1, orNull(record.filePath));
    q.bindValue(2, record.galleryId);
    q.bindValue(3, record.isUploaded ? 1 : 0);
    q.bindValue(4, orNull(record.typeId));
    // The reverse of optionalFlag(): no choice becomes NULL, true becomes 1 and false 0.
    q.bindValue(5, record.downscale ? QVariant(*record.downscale ? 1 : 0) : QVariant());
    q.bindValue(6, orNull(record.failure));
    if (!q.exec())
        throw failure(QStringLiteral("record a pending upload"), q);
    // Must come before finish(), since an inactive query no longer reports its insert id.
    record.id = q.lastInsertId().toLongLong();
    q.finish();
}

// All the records are stored or none. The shared transaction also spares a separate commit for
// each file.
void DbController::insertPendingUploads(QList<DbPendingUploads> &records)
{
    requireOpen();
    if (records.isEmpty())
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.transaction())
        throw DbError(QStringLiteral("Cannot record the files: ") + db.lastError().text());
    try {
        for (DbPendingUploads &record : records)
            insertPendingUpload(record);
    } catch (const DbError &) {
        // If the third of three inserts fails, the first two records already carry ids of rows
        // that the rollback removes. SQLite may give those ids to other files later, so every
        // record goes back to unassignedId.
        db.rollback();
        for (DbPendingUploads &record : records)
            record.id = DbPendingUploads::unassignedId;
        throw;
    }
    if (!db.commit()) {
        // The text is copied before the rollback, which could replace the connection's last error.
        const QString text = db.lastError().text();
        db.rollback();
        for (DbPendingUploads &record : records)
            record.id = DbPendingUploads::unassignedId;
        throw DbError(QStringLiteral("Cannot record the files: ") + text);
    }
}

// Only the flag changes: the row stays in the table, and getAllUploads() still returns it.
void DbController::updateAsUploaded(qint64 id)
{
    requireOpen();
    QSqlQuery &q = m_statements->markUploaded;
    q.bindValue(0, id);
    write(QStringLiteral("mark an upload as done"), q);
}

// The reason is bound first because it comes first in the statement. The record remains pending,
// now with a failure text.
void DbController::markAsFailed(qint64 id, const QString &reason)
{
    requireOpen();
    QSqlQuery &q = m_statements->markFailed;
    q.bindValue(0, reason);
    q.bindValue(1, id);
    write(QStringLiteral("mark an upload as failed"), q);
}

// Failure is reported by an exception, so the result is true even when no record had this id.
bool DbController::deletePendingUpload(qint64 id)
{
    requireOpen();
    QSqlQuery &q = m_statements->remove;
    q.bindValue(0, id);
    write(QStringLiteral("remove a pending upload"), q);
    return true;
}

// Files marked as failed are included, since the query looks only at isUploaded; a caller that
// wants to leave them out has to check failure.
QList<DbPendingUploads> DbController::getAllPendingUploads(const QString &galleryId)
{
    requireOpen();
    QSqlQuery &q = m_statements->selectPending;
    q.bindValue(0, galleryId);
    return select(q);
}

QList<DbPendingUploads> DbController::getAllUploads(const QString &galleryId)
{
    requireOpen();
    QSqlQuery &q = m_statements->selectAll;
    q.bindValue(0, galleryId);
    return select(q);
}

// Gives nullopt both for an unknown id and for a file already uploaded; getUpload() finds the
// latter as well.
std::optional<DbPendingUploads> DbController::getPendingUpload(qint64 id)
{
    requireOpen();
    QSqlQuery &q = m_statements->selectOnePending;
    q.bindValue(0, id);
    const QList<DbPendingUploads> records = select(q);
    if (records.isEmpty())
        return std::nullopt;
    return records.first();
}

std::optional<DbPendingUploads> DbController::getUpload(qint64 id)
{
    requireOpen();
    // Prepared on each call rather than kept in Statements, so it needs no reset afterwards: the
    // query ends with the method.
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    q.prepare(QStringLiteral("SELECT ") + recordColumns +
              QStringLiteral(" FROM pending_uploads WHERE id = ?"));
    q.bindValue(0, id);
    const QList<DbPendingUploads> records = select(q);
    if (records.isEmpty())
        return std::nullopt;
    return records.first();
}

// galleryId is the table's primary key, so saving a second folder for a gallery replaces the
// first.
void DbController::saveFolderWatch(const FolderWatchRecord &watch)
{
    requireOpen();
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO folder_watches (galleryId, folder, recursive, "
                             "downscale) VALUES (?, ?, ?, ?)"));
    q.bindValue(0, watch.galleryId);
    q.bindValue(1, watch.folder);
    q.bindValue(2, watch.recursive ? 1 : 0);
    q.bindValue(3, watch.downscale ? 1 : 0);
    write(QStringLiteral("remember a watched folder"), q);
}

void DbController::removeFolderWatch(const QString &galleryId)
{
    requireOpen();
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    q.prepare(QStringLiteral("DELETE FROM folder_watches WHERE galleryId = ?"));
    q.bindValue(0, galleryId);
    write(QStringLiteral("forget a watched folder"), q);
}

QList<FolderWatchRecord> DbController::folderWatches()
{
    requireOpen();
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "SELECT galleryId, folder, recursive, downscale FROM folder_watches ORDER BY galleryId")))
        throw failure(QStringLiteral("read the watched folders"), q);
    QList<FolderWatchRecord> watches;
    while (q.next())
        watches.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() != 0,
                        q.value(3).toInt() != 0});
    // next() returns false at the end and on an error alike; only lastError() tells a complete
    // list from a broken read.
    if (q.lastError().isValid())
        throw failure(QStringLiteral("read the watched folders"), q);
    return watches;
}

// Runs a query whose parameters are already bound and whose columns follow recordColumns. It
// returns an empty list when nothing matches.
QList<DbPendingUploads> DbController::select(QSqlQuery &q)
{
    if (!q.exec())
        throw failure(QStringLiteral("read records"), q);
    QList<DbPendingUploads> records;
    while (q.next()) {
        DbPendingUploads r;
        r.id = q.value(0).toLongLong();
        r.fileName = optionalText(q, 1);
        r.filePath = optionalText(q, 2);
        r.galleryId = q.value(3).toString(); // a record without one reads as empty text
        r.isUploaded = q.value(4).toInt() != 0;
        r.typeId = optionalText(q, 5);
        r.downscale = optionalFlag(q, 6);
        r.failure = optionalText(q, 7);
        records.append(std::move(r));
    }
    // A read that stops part-way (a damaged page) is a failure, not a shorter list.
    if (q.lastError().isValid())
        throw failure(QStringLiteral("read records"), q);
    // Ends the read at once. A kept query left open would hold its view of the file and could stop
    // a checkpoint from completing.
    q.finish();
    return records;
}

} // namespace pivra
