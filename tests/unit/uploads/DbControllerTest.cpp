/*
 * Takes the upload queue's SQLite file through creation, writing, reopening, update, damage and
 * sudden death, and checks what the controller reports against what the file holds. Each test
 * works in a temporary folder of its own. Many fill the file with one controller inside a block,
 * so that it is closed before the file is altered or opened again. The program has its own main
 * because it plays two parts: started with PIVRA_RECORD_DROPS_INTO set, it is the child that
 * records drops until the parent test kills it.
 */
#include "QueueFileFaults.h"
#include "services/uploads/DbController.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace pivra;

namespace {

// The child writes drops of this size and the parent divides by it to recognise whole ones, so
// both must use the same number. A large value keeps each transaction open long enough for a kill
// to land inside it.
constexpr int dropSize = 10000;

// The id is left as a new record has it, so isInserted() is false until an insert writes the id
// back into the caller's record.
DbPendingUploads record(const QString &galleryId, const QString &name)
{
    DbPendingUploads r;
    r.fileName = name;
    r.filePath = QStringLiteral("/photos/") + name;
    r.galleryId = galleryId;
    return r;
}

// Keeps the order of the records, so comparing the result checks the sorting as well as the
// content.
QStringList names(const QList<DbPendingUploads> &records)
{
    QStringList out;
    for (const auto &r : records)
        out << r.fileNameText();
    return out;
}

// Runs one statement on the file outside the controller (as another program would).
QVariant rawQuery(const QString &path, const QString &sql, int column = 0)
{
    // The inner block ends the life of the connection handle and the query before removeDatabase()
    // is called. Qt requires that; a connection still in use would be reported and left broken.
    QVariant value;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            // One value from the first row is all that is returned. A failed open, a failed
            // statement or an empty result leaves it invalid, which reads as 0 through toInt() and
            // as empty text through toString().
            if (q.exec(sql) && q.next())
                value = q.value(column);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return value;
}

// Runs statements on the file outside the controller, in order; false when one fails.
bool rawExec(const QString &path, const QStringList &statements)
{
    bool ok = true;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        // Once ok is false the rest of the statements are skipped, so a later one cannot run on a
        // half-prepared file.
        for (const QString &statement : statements)
            ok = ok && q.exec(statement);
        // The query outlives the close() below, so it must let go of its statement first.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return ok;
}

} // namespace

class DbControllerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newFileGetsTheSchemaAndWriteAheadLog()
    {
        QTemporaryDir dir;
        // The folder nested/PivraStudio does not exist yet; opening the database has to create
        // both levels.
        DbController db(dir.path() + QStringLiteral("/nested/PivraStudio"));
        QVERIFY(db.initDatabase());
        // This is the version met on opening, before the schema was written: SQLite gives 0 for a
        // new file. The raw query below reads the version stored afterwards.
        QCOMPARE(db.foundVersion(), 0);
        db.closeDb();
        QCOMPARE(rawQuery(db.databasePath(), QStringLiteral("PRAGMA user_version")).toInt(),
                 DbController::schemaVersion);
        // Write-ahead logging is recorded in the file itself, which is why a separate connection
        // can see it.
        QCOMPARE(rawQuery(db.databasePath(), QStringLiteral("PRAGMA journal_mode")).toString(),
                 QStringLiteral("wal"));
        // The gallery lookup goes through the index.
        const QString plan =
            rawQuery(db.databasePath(),
                     QStringLiteral(
                         "EXPLAIN QUERY PLAN SELECT * FROM pending_uploads WHERE galleryId = 'g' "
                         "AND isUploaded = 0 ORDER BY id"),
                     3)
                .toString();
        QVERIFY2(plan.contains(QStringLiteral("INDEX pending_uploads_gallery")), qPrintable(plan));
    }

    void insertAssignsAscendingIdsAndReadsBackInOrder()
    {
        QTemporaryDir dir;
        DbController db(dir.path());
        QVERIFY(db.initDatabase());
        auto first = record(QStringLiteral("g1"), QStringLiteral("a.jpg"));
        auto second = record(QStringLiteral("g1"), QStringLiteral("b.jpg"));
        QVERIFY(!first.isInserted());
        db.insertPendingUpload(first);
        db.insertPendingUpload(second);
        QVERIFY(first.isInserted());
        QVERIFY(second.id > first.id);
        const auto pending = db.getAllPendingUploads(QStringLiteral("g1"));
        QCOMPARE(names(pending), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
        // The whole record is compared, including the id that the insert wrote into it.
        QCOMPARE(pending.first(), first);

        // Ids are never reused, even after the newest record is deleted.
        db.deletePendingUpload(second.id);
        auto third = record(QStringLiteral("g1"), QStringLiteral("c.jpg"));
        db.insertPendingUpload(third);
        QVERIFY(third.id > second.id);
    }

    // A drop of thousands of files is one transaction: a kill at any moment leaves each drop
    // wholly recorded or not at all. The recorder is this program, started again as a child.
    void aDropIsRecordedWholeOrNotAtAll()
    {
        // All rounds share this folder, so the drops add up and each new child must first open
        // what the last kill left behind.
        QTemporaryDir dir;
        // The fixed seed gives the same series of delays on every run.
        QRandomGenerator random(20261218);
        int killedMidRun = 0;
        for (int round = 0; round < 4; ++round) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("PIVRA_RECORD_DROPS_INTO"), dir.path());
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(child.waitForStarted(10000));
            // After the first drop is committed, at a random moment within the next ones.
            QByteArray output;
            // Reading takes the text out of the process, so the pieces are collected until the
            // word is complete. The child prints it after its insert has returned, which is what
            // guarantees that at least one drop is recorded.
            QTRY_VERIFY_WITH_TIMEOUT((output += child.readAllStandardOutput()).contains("drop"),
                                     30000);
            QTest::qWait(random.bounded(5, 120));
            QCOMPARE(child.state(), QProcess::Running); // the kill lands mid-run
            // On Unix this is a signal the child cannot handle, so no destructor or rollback runs
            // in it. An unfinished transaction must be undone when the file is opened next.
            child.kill();
            QVERIFY(child.waitForFinished(10000));
            ++killedMidRun;

            DbController db(dir.path());
            QVERIFY(db.initDatabase());
            const qsizetype recorded = db.getAllPendingUploads(QStringLiteral("drops")).size();
            // With drops of 10000, a count of 30000 passes, while 34000 would mean that 4000 files
            // of a broken drop were kept.
            QVERIFY2(recorded > 0 && recorded % dropSize == 0, qPrintable(QString::number(recorded)));
        }
        qInfo("%d kills landed mid-run", killedMidRun);
    }

    void aRefusedDropLeavesNoRecordAndNoIds()
    {
        QTemporaryDir dir;
        QString file;
        {
            DbController db(dir.path());
            QVERIFY(db.initDatabase());
            file = db.databasePath();
            QList<DbPendingUploads> drop{record(QStringLiteral("g"), QStringLiteral("a.jpg")),
                                         record(QStringLiteral("g"), QStringLiteral("b.jpg"))};
            db.insertPendingUploads(drop);
            QVERIFY(drop.at(0).isInserted() && drop.at(1).id > drop.at(0).id);
        }
        // Another program's rule refuses the second file of the next drop (a name taken).
        QVERIFY(rawExec(file, {QStringLiteral(
                                  "CREATE UNIQUE INDEX one_name ON pending_uploads(fileName)")}));
        DbController db(dir.path());
        QVERIFY(db.initDatabase());
        QList<DbPendingUploads> refused{record(QStringLiteral("g"), QStringLiteral("c.jpg")),
                                        record(QStringLiteral("g"), QStringLiteral("a.jpg"))};
        QVERIFY_THROWS_EXCEPTION(DbError, db.insertPendingUploads(refused));
        // The rollback removed c.jpg from the file, so its record must not carry an id either; the
        // caller would take it for recorded.
        QVERIFY(!refused.at(0).isInserted());
        QCOMPARE(names(db.getAllPendingUploads(QStringLiteral("g"))),
                 (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    }

    void pendingListMatchesTheGalleryExactlyAndSkipsUploaded()
    {
        QTemporaryDir dir;
        DbController db(dir.path());
        QVERIFY(db.initDatabase());
        // The ids differ just in letter case or by one added character. A lookup that ignores case
        // or matches beginnings would mix these galleries up.
        auto mine = record(QStringLiteral("Gallery-A"), QStringLiteral("mine.jpg"));
        auto otherCase = record(QStringLiteral("gallery-a"), QStringLiteral("lower.jpg"));
        auto prefix = record(QStringLiteral("Gallery-A2"), QStringLiteral("prefix.jpg"));
        auto done = record(QStringLiteral("Gallery-A"), QStringLiteral("done.jpg"));
        for (auto *r : {&mine, &otherCase, &prefix, &done})
            db.insertPendingUpload(*r);
        db.updateAsUploaded(done.id);

        QCOMPARE(names(db.getAllPendingUploads(QStringLiteral("Gallery-A"))),
                 QStringList{QStringLiteral("mine.jpg")});
        QCOMPARE(names(db.getAllPendingUploads(QStringLiteral("gallery-a"))),
                 QStringList{QStringLiteral("lower.jpg")});
        // A third spelling that no record uses finds nothing.
        QVERIFY(db.getAllPendingUploads(QStringLiteral("GALLERY-A")).isEmpty());
        // The full list of a gallery still holds the uploaded record, marked.
        const auto all = db.getAllUploads(QStringLiteral("Gallery-A"));
        QCOMPARE(names(all), (QStringList{QStringLiteral("mine.jpg"), QStringLiteral("done.jpg")}));
        QVERIFY(all.last().isUploaded);
    }

    void unknownIdsChangeNothing()
    {
        QTemporaryDir dir;
        DbController db(dir.path());
        QVERIFY(db.initDatabase());
        auto r = record(QStringLiteral("g"), QStringLiteral("a.jpg"));
        db.insertPendingUpload(r);
        db.updateAsUploaded(r.id + 100);
        // Deleting an id that is not there still returns true, so the result does not tell whether
        // a record was removed.
        QVERIFY(db.deletePendingUpload(r.id + 100));
        QCOMPARE(db.getAllPendingUploads(QStringLiteral("g")).size(), 1);
        QVERIFY(db.deletePendingUpload(r.id));
        QVERIFY(db.getAllPendingUploads(QStringLiteral("g")).isEmpty());
    }

    void absentTextsStayAbsent()
    {
        QTemporaryDir dir;
        DbController db(dir.path());
        QVERIFY(db.initDatabase());
        // The name, path and type are left unset. They must come back as absent and not as empty
        // texts, which a caller would treat as values.
        DbPendingUploads r;
        r.galleryId = QStringLiteral("g");
        db.insertPendingUpload(r);
        const auto back = db.getAllPendingUploads(QStringLiteral("g"));
        QCOMPARE(back.size(), 1);
        QVERIFY(!back.first().fileName);
        QVERIFY(!back.first().filePath);
        QVERIFY(!back.first().typeId);
    }

    void recordsSurviveReopening()
    {
        QTemporaryDir dir;
        qint64 id = 0;
        {
            DbController db(dir.path());
            QVERIFY(db.initDatabase());
            auto r = record(QStringLiteral("g"), QStringLiteral("kept.jpg"));
            db.insertPendingUpload(r);
            id = r.id;
        }
        DbController reopened(dir.path());
        QVERIFY(reopened.initDatabase());
        // A reopened file reports the current version, where a new one reports 0 and an older one
        // its own number.
        QCOMPARE(reopened.foundVersion(), DbController::schemaVersion);
        const auto pending = reopened.getAllPendingUploads(QStringLiteral("g"));
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.first().id, id);
        QCOMPARE(pending.first().fileNameText(), QStringLiteral("kept.jpg"));
    }

    void newerFileIsRefusedAndLeftUntouched()
    {
        QTemporaryDir dir;
        {
            DbController db(dir.path());
            QVERIFY(db.initDatabase());
            auto r = record(QStringLiteral("g"), QStringLiteral("future.jpg"));
            db.insertPendingUpload(r);
        }
        const QString path =
            dir.path() + QStringLiteral("/") + QString::fromLatin1(DbController::fileName);
        // A write through the reading helper: the statement gives no row, so its result is
        // ignored. The number must stay above schemaVersion for the test to mean anything.
        rawQuery(path, QStringLiteral("PRAGMA user_version = 99"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The bytes are taken after the last outside change. From here on the controller is the
        // one thing that could alter them.
        const QByteArray before = file.readAll();
        file.close();

        DbController db(dir.path());
        QVERIFY(!db.initDatabase());
        QVERIFY(!db.isOpen());
        QVERIFY2(db.openError().contains(QStringLiteral("newer version")),
                 qPrintable(db.openError()));
        // A controller that is not open throws. An empty list would look like a queue with nothing
        // left to send.
        QVERIFY_THROWS_EXCEPTION(DbError, db.getAllPendingUploads(QStringLiteral("g")));
        auto r = record(QStringLiteral("g"), QStringLiteral("x.jpg"));
        QVERIFY_THROWS_EXCEPTION(DbError, db.insertPendingUpload(r));
        // Closing after a refused opening must also leave the file alone; the comparison below
        // covers it.
        db.closeDb();

        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QCOMPARE(rawQuery(path, QStringLiteral("SELECT fileName FROM pending_uploads")).toString(),
                 QStringLiteral("future.jpg"));
    }

    void aFileOfTheFirstVersionIsUpdatedAndKeepsItsRecords()
    {
        QTemporaryDir dir;
        const QString path =
            dir.path() + QStringLiteral("/") + QString::fromLatin1(DbController::fileName);
        // The file as the first version of the program wrote it.
        QVERIFY(rawExec(path,
                        {QStringLiteral("CREATE TABLE pending_uploads (id INTEGER PRIMARY KEY "
                                        "AUTOINCREMENT, fileName TEXT, filePath TEXT, galleryId "
                                        "TEXT NOT NULL DEFAULT '', isUploaded INTEGER NOT NULL "
                                        "DEFAULT 0, typeId TEXT)"),
                         QStringLiteral("CREATE INDEX pending_uploads_gallery ON pending_uploads "
                                        "(galleryId COLLATE BINARY, isUploaded)"),
                         QStringLiteral("CREATE TABLE db_projects (id INTEGER PRIMARY KEY "
                                        "AUTOINCREMENT, imageUrl TEXT, title TEXT, uuid TEXT)"),
                         QStringLiteral("INSERT INTO pending_uploads (fileName, filePath, "
                                        "galleryId) VALUES ('old.jpg', '/photos/old.jpg', 'g')"),
                         QStringLiteral("PRAGMA user_version = 1")}));

        DbController db(dir.path());
        QVERIFY2(db.initDatabase(), qPrintable(db.openError()));
        // The version found stays 1 even though the file has been updated by now; the stored
        // version is checked at the end.
        QCOMPARE(db.foundVersion(), 1);
        const auto pending = db.getAllPendingUploads(QStringLiteral("g"));
        QCOMPARE(names(pending), QStringList{QStringLiteral("old.jpg")});
        // The choice is unset, which is different from a recorded false: nobody was asked when
        // this file was queued.
        QVERIFY(!pending.first().downscale); // sent as it is on disk
        QVERIFY(!pending.first().isFailed());
        auto added = record(QStringLiteral("g"), QStringLiteral("new.jpg"));
        // Giving the new record a choice makes the insert use what the update added to the table.
        added.downscale = true;
        db.insertPendingUpload(added);
        db.closeDb();
        QCOMPARE(rawQuery(path, QStringLiteral("PRAGMA user_version")).toInt(),
                 DbController::schemaVersion);
    }

    void theChoiceAndTheFailureStayWithTheRecord()
    {
        QTemporaryDir dir;
        // The ids are kept outside the block because the records end with the first controller.
        qint64 scaledId = 0;
        qint64 refusedId = 0;
        {
            DbController db(dir.path());
            QVERIFY(db.initDatabase());
            auto scaled = record(QStringLiteral("g"), QStringLiteral("scaled.jpg"));
            scaled.downscale = true;
            auto refused = record(QStringLiteral("g"), QStringLiteral("refused.jpg"));
            refused.downscale = false;
            db.insertPendingUpload(scaled);
            db.insertPendingUpload(refused);
            db.markAsFailed(refused.id, QStringLiteral("Only JPEG images are accepted."));
            scaledId = scaled.id;
            refusedId = refused.id;
        }
        DbController db(dir.path());
        QVERIFY(db.initDatabase());
        const auto pending = db.getAllPendingUploads(QStringLiteral("g"));
        QCOMPARE(pending.size(), 2); // a failed file stays listed
        // A chosen true, a chosen false and no choice are three states, so the comparison is made
        // with the full optional; a plain truth test would confuse false with unset.
        QCOMPARE(pending.at(0).downscale, std::optional<bool>(true));
        QVERIFY(!pending.at(0).isFailed());
        QCOMPARE(pending.at(1).downscale, std::optional<bool>(false));
        QCOMPARE(pending.at(1).failure,
                 std::optional<QString>(QStringLiteral("Only JPEG images are accepted.")));

        // Looking a record up by id must give the same content as the list. It finds pending
        // records alone: the checks below expect nothing once one is uploaded or deleted.
        QCOMPARE(db.getPendingUpload(scaledId), std::optional<DbPendingUploads>(pending.at(0)));
        db.updateAsUploaded(scaledId);
        QVERIFY(!db.getPendingUpload(scaledId));
        db.markAsFailed(scaledId, QStringLiteral("too late")); // an uploaded record stays done
        // The scaled record was inserted first and uploaded records stay in this list, so first()
        // is the one that was marked too late.
        QVERIFY(!db.getAllUploads(QStringLiteral("g")).first().isFailed());
        db.deletePendingUpload(refusedId);
        QVERIFY(!db.getPendingUpload(refusedId));
    }

    void aDamagedFileFailsEveryReadAndIsLeftAsItIs()
    {
        QTemporaryDir dir;
        QString path;
        {
            DbController db(dir.path());
            QVERIFY(db.initDatabase());
            for (int i = 0; i < 40; ++i) {
                auto r = record(QStringLiteral("g"), QStringLiteral("a.jpg"));
                db.insertPendingUpload(r);
            }
            path = db.databasePath();
        }
        // The damage is done once the first controller is gone, so no open connection can answer
        // from pages it still holds in memory.
        QVERIFY(test::damagePages(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        DbController db(dir.path());
        // SQLite may notice damage while opening or not until a page is read, so both outcomes are
        // accepted. In either case the error must name the file, and no partial list may be
        // returned.
        if (db.initDatabase()) {
            try {
                db.getAllPendingUploads(QStringLiteral("g"));
                QFAIL("a damaged file was read as if it were whole");
            } catch (const DbError &e) {
                QVERIFY2(e.message().contains(path), qPrintable(e.message()));
            }
            auto r = record(QStringLiteral("g"), QStringLiteral("b.jpg"));
            QVERIFY_THROWS_EXCEPTION(DbError, db.insertPendingUpload(r));
        } else {
            QVERIFY2(db.openError().contains(path), qPrintable(db.openError()));
        }
        // Closing comes before the comparison because SQLite can still write to the file at that
        // point.
        db.closeDb();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void aReadOnlyFileIsReportedAndKept()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("queue"));
        QString path;
        {
            DbController db(folder);
            QVERIFY(db.initDatabase());
            auto r = record(QStringLiteral("g"), QStringLiteral("kept.jpg"));
            db.insertPendingUpload(r);
            path = db.databasePath();
        }
        {
            // Declared before the controller, so it is destroyed after it: the folder keeps its
            // protection for as long as the controller is open.
            test::ReadOnlyFolder readOnly(folder, dir.path());
            // Some accounts, such as root, can write despite the permissions; there the test would
            // prove nothing and is skipped.
            if (!readOnly.holds())
                QSKIP("this environment cannot make a folder read-only");
            DbController db(folder);
            // The file may be refused on opening or open for reading and fail at the first write.
            // Both are allowed, provided the message names the file.
            if (db.initDatabase()) {
                auto r = record(QStringLiteral("g"), QStringLiteral("new.jpg"));
                try {
                    db.insertPendingUpload(r);
                    QFAIL("a read-only file took a write");
                } catch (const DbError &e) {
                    QVERIFY2(e.message().contains(path), qPrintable(e.message()));
                }
            } else {
                QVERIFY2(db.openError().contains(path), qPrintable(db.openError()));
            }
        }
        // Outside the block the file must open normally again, and new.jpg must not appear in it.
        DbController db(folder);
        QVERIFY(db.initDatabase());
        QCOMPARE(names(db.getAllPendingUploads(QStringLiteral("g"))),
                 QStringList{QStringLiteral("kept.jpg")});
    }

    void fileThatIsNotADatabaseIsRefused()
    {
        QTemporaryDir dir;
        const QString path =
            dir.path() + QStringLiteral("/") + QString::fromLatin1(DbController::fileName);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // These bytes lack the header by which SQLite knows its own files.
        file.write(QByteArray(4096, 'x'));
        file.close();
        DbController db(dir.path());
        QVERIFY(!db.initDatabase());
        QVERIFY(!db.openError().isEmpty());
        // The foreign file keeps its length, so it was not replaced by a new database.
        QCOMPARE(QFileInfo(path).size(), 4096);
    }
};

// As a child of aDropIsRecordedWholeOrNotAtAll: records drops into the folder until killed.
int recordDropsUntilKilled(const QString &folder)
{
    DbController db(folder);
    // A child that cannot open the file ends without printing, and the parent's wait for the first
    // drop then fails.
    if (!db.initDatabase())
        return 1;
    // There is no way out of this loop; the parent's kill ends it.
    for (int drop = 0;; ++drop) {
        QList<DbPendingUploads> files;
        files.reserve(dropSize);
        for (int i = 0; i < dropSize; ++i)
            files.append(record(QStringLiteral("drops"), QStringLiteral("D%1_%2.jpg").arg(drop).arg(i)));
        db.insertPendingUploads(files);
        // The line follows the insert, so it announces a drop that is already committed.
        std::printf("drop %d\n", drop);
        // Output to a pipe is held back until a buffer fills, so without the flush the parent
        // would wait long after the first drop.
        std::fflush(stdout);
    }
}

int main(int argc, char *argv[])
{
    // Needed in both parts: Qt finds its SQL driver through it, and the parent asks it for the
    // path of the program to start as the child.
    QCoreApplication app(argc, argv);
    // The parent sets this variable for the child alone. Set in an ordinary run, it would make the
    // program record drops without end instead of testing.
    if (qEnvironmentVariableIsSet("PIVRA_RECORD_DROPS_INTO"))
        return recordDropsUntilKilled(qEnvironmentVariable("PIVRA_RECORD_DROPS_INTO"));
    DbControllerTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "DbControllerTest.moc"
