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

std::atomic<int> connectionCounter{0};

// The statements of each schema version, applied in order from the version found in the file.
const QStringList &migrationSteps(int version)
{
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
    };
    return steps.at(version - 1);
}

QString errorText(const QSqlError &error)
{
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

std::optional<QString> optionalText(const QSqlQuery &q, int column)
{
    if (q.isNull(column))
        return std::nullopt;
    return q.value(column).toString();
}

} // namespace

struct DbController::Statements
{
    explicit Statements(const QSqlDatabase &db)
        : insert(db)
        , markUploaded(db)
        , remove(db)
        , selectPending(db)
        , selectAll(db)
    {}

    QSqlQuery insert;
    QSqlQuery markUploaded;
    QSqlQuery remove;
    QSqlQuery selectPending;
    QSqlQuery selectAll;
};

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
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
            return QStringLiteral("cannot read %1: %2")
                .arg(databasePath(), errorText(q.lastError()));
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
        QSqlQuery q(db);
        // Records are small: small pages keep the journal write of each commit small (a new
        // file only; an existing one keeps its page size).
        if (m_foundVersion == 0)
            q.exec(QStringLiteral("PRAGMA page_size=1024"));
        if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next() ||
            q.value(0).toString().compare(u"wal", Qt::CaseInsensitive) != 0)
            return QStringLiteral("cannot switch %1 to write-ahead logging: %2")
                .arg(databasePath(), errorText(q.lastError()));
        // Checkpoints (which flush to disk) every 4 MB of journal rather than every 1 MB.
        q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=4000"));
        if (!q.exec(QStringLiteral("PRAGMA synchronous=NORMAL")))
            return QStringLiteral("cannot configure %1: %2")
                .arg(databasePath(), errorText(q.lastError()));
    }

    if (const QString failure = migrate(db); !failure.isEmpty())
        return failure;

    m_statements = std::make_unique<Statements>(db);
    Statements &s = *m_statements;
    const bool prepared =
        s.insert.prepare(QStringLiteral(
            "INSERT INTO pending_uploads (fileName, filePath, galleryId, isUploaded, typeId)"
            " VALUES (?, ?, ?, ?, ?)")) &&
        s.markUploaded.prepare(
            QStringLiteral("UPDATE pending_uploads SET isUploaded = 1 WHERE id = ?")) &&
        s.remove.prepare(QStringLiteral("DELETE FROM pending_uploads WHERE id = ?")) &&
        s.selectPending.prepare(
            QStringLiteral("SELECT id, fileName, filePath, galleryId, isUploaded, typeId"
                           " FROM pending_uploads WHERE galleryId = ? AND isUploaded = 0"
                           " ORDER BY id")) &&
        s.selectAll.prepare(
            QStringLiteral("SELECT id, fileName, filePath, galleryId, isUploaded, typeId"
                           " FROM pending_uploads WHERE galleryId = ? ORDER BY id"));
    if (!prepared)
        return QStringLiteral("cannot prepare the queue statements: %1")
            .arg(errorText(db.lastError()));
    for (QSqlQuery *q : {&s.insert, &s.markUploaded, &s.remove, &s.selectPending, &s.selectAll})
        q->setForwardOnly(true);

    return {};
}

QString DbController::migrate(QSqlDatabase &db)
{
    for (int version = m_foundVersion + 1; version <= schemaVersion; ++version) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return QStringLiteral("cannot start migration %1: %2")
                .arg(version)
                .arg(errorText(q.lastError()));
        // Another process may have migrated the file while this one waited for the lock.
        int current = 0;
        if (q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
            current = q.value(0).toInt();
        q.finish();
        QString failure;
        if (current > schemaVersion) {
            failure =
                QStringLiteral(
                    "%1 was written by a newer version of Pivra Studio (queue format %2). The file "
                    "is left untouched.")
                    .arg(databasePath())
                    .arg(current);
        } else if (current < version) {
            for (const QString &statement : migrationSteps(version)) {
                if (!q.exec(statement)) {
                    failure = QStringLiteral("migration %1 failed: %2")
                                  .arg(version)
                                  .arg(errorText(q.lastError()));
                    break;
                }
            }
            // PRAGMA takes no bound values; the version is this program's own constant.
            if (failure.isEmpty() &&
                !q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)))
                failure = QStringLiteral("migration %1 failed: %2")
                              .arg(version)
                              .arg(errorText(q.lastError()));
        }
        if (failure.isEmpty() && !q.exec(QStringLiteral("COMMIT")))
            failure = QStringLiteral("migration %1 failed: %2")
                          .arg(version)
                          .arg(errorText(q.lastError()));
        if (!failure.isEmpty()) {
            q.exec(QStringLiteral("ROLLBACK"));
            return failure;
        }
        qCDebug(lcDb) << "upload queue migrated to version" << version;
    }
    return {};
}

void DbController::closeDb()
{
    m_open = false;
    m_statements.reset();
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

void DbController::requireOpen() const
{
    if (!m_open) {
        throw DbError(m_openError.isEmpty()
                          ? QStringLiteral("The upload queue database is not open.")
                          : QStringLiteral("The upload queue database is unavailable: ") +
                                m_openError);
    }
}

// Every write is a single statement, which SQLite runs as a transaction of its own: all of it
// is committed, or nothing.
void DbController::write(const char *what, QSqlQuery &query)
{
    const bool done = query.exec();
    const QString why = done ? QString() : errorText(query.lastError());
    if (!done) {
        query.finish();
        throw DbError(
            QStringLiteral("Cannot %1 (upload queue): %2").arg(QString::fromLatin1(what), why));
    }
}

void DbController::insertPendingUpload(DbPendingUploads &record)
{
    requireOpen();
    QSqlQuery &q = m_statements->insert;
    q.bindValue(0, record.fileName ? QVariant(*record.fileName) : QVariant());
    q.bindValue(1, record.filePath ? QVariant(*record.filePath) : QVariant());
    q.bindValue(2, record.galleryId);
    q.bindValue(3, record.isUploaded ? 1 : 0);
    q.bindValue(4, record.typeId ? QVariant(*record.typeId) : QVariant());
    write("record a pending upload", q);
    record.id = q.lastInsertId().toLongLong();
    q.finish();
}

void DbController::updateAsUploaded(qint64 id)
{
    requireOpen();
    QSqlQuery &q = m_statements->markUploaded;
    q.bindValue(0, id);
    write("mark an upload as done", q);
    q.finish();
}

bool DbController::deletePendingUpload(qint64 id)
{
    requireOpen();
    QSqlQuery &q = m_statements->remove;
    q.bindValue(0, id);
    write("remove a pending upload", q);
    q.finish();
    return true;
}

QList<DbPendingUploads> DbController::getAllPendingUploads(const QString &galleryId)
{
    return select(galleryId, true);
}

QList<DbPendingUploads> DbController::getAllUploads(const QString &galleryId)
{
    return select(galleryId, false);
}

QList<DbPendingUploads> DbController::select(const QString &galleryId, bool pendingOnly)
{
    requireOpen();
    QSqlQuery &q = pendingOnly ? m_statements->selectPending : m_statements->selectAll;
    q.bindValue(0, galleryId);
    if (!q.exec()) {
        const QString why = errorText(q.lastError());
        q.finish();
        throw DbError(QStringLiteral("Cannot read the upload queue: %1").arg(why));
    }
    QList<DbPendingUploads> records;
    while (q.next()) {
        DbPendingUploads r;
        r.id = q.value(0).toLongLong();
        r.fileName = optionalText(q, 1);
        r.filePath = optionalText(q, 2);
        r.galleryId = q.value(3).toString(); // a record without one reads as empty text
        r.isUploaded = q.value(4).toInt() != 0;
        r.typeId = optionalText(q, 5);
        records.append(std::move(r));
    }
    q.finish();
    return records;
}

} // namespace pivra
