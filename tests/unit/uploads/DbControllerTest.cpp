#include "services/uploads/DbController.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace pivra;

namespace {

DbPendingUploads record(const QString &galleryId, const QString &name)
{
    DbPendingUploads r;
    r.fileName = name;
    r.filePath = QStringLiteral("/photos/") + name;
    r.galleryId = galleryId;
    return r;
}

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
    QVariant value;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(column);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return value;
}

} // namespace

class DbControllerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newFileGetsTheSchemaAndWriteAheadLog()
    {
        QTemporaryDir dir;
        DbController db(dir.path() + QStringLiteral("/nested/PivraStudio"));
        QVERIFY(db.initDatabase());
        QCOMPARE(db.foundVersion(), 0);
        db.closeDb();
        QCOMPARE(rawQuery(db.databasePath(), QStringLiteral("PRAGMA user_version")).toInt(),
                 DbController::schemaVersion);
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
        QCOMPARE(pending.first(), first);

        // Ids are never reused, even after the newest record is deleted.
        db.deletePendingUpload(second.id);
        auto third = record(QStringLiteral("g1"), QStringLiteral("c.jpg"));
        db.insertPendingUpload(third);
        QVERIFY(third.id > second.id);
    }

    void pendingListMatchesTheGalleryExactlyAndSkipsUploaded()
    {
        QTemporaryDir dir;
        DbController db(dir.path());
        QVERIFY(db.initDatabase());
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
        rawQuery(path, QStringLiteral("PRAGMA user_version = 99"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        DbController db(dir.path());
        QVERIFY(!db.initDatabase());
        QVERIFY(!db.isOpen());
        QVERIFY2(db.openError().contains(QStringLiteral("newer version")),
                 qPrintable(db.openError()));
        QVERIFY_THROWS_EXCEPTION(DbError, db.getAllPendingUploads(QStringLiteral("g")));
        auto r = record(QStringLiteral("g"), QStringLiteral("x.jpg"));
        QVERIFY_THROWS_EXCEPTION(DbError, db.insertPendingUpload(r));
        db.closeDb();

        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QCOMPARE(rawQuery(path, QStringLiteral("SELECT fileName FROM pending_uploads")).toString(),
                 QStringLiteral("future.jpg"));
    }

    void fileThatIsNotADatabaseIsRefused()
    {
        QTemporaryDir dir;
        const QString path =
            dir.path() + QStringLiteral("/") + QString::fromLatin1(DbController::fileName);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        DbController db(dir.path());
        QVERIFY(!db.initDatabase());
        QVERIFY(!db.openError().isEmpty());
        QCOMPARE(QFileInfo(path).size(), 4096);
    }
};

QTEST_GUILESS_MAIN(DbControllerTest)
#include "DbControllerTest.moc"
