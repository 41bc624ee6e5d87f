// When a paged listing ends, whatever the service answers: an honest service's last page, and
// services that answer full pages forever or move the count under the reader.

#include "data/api/PageCursor.h"

#include <QTest>

using namespace pivra;

class PageCursorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endsWhateverTheServiceAnswers_data()
    {
        QTest::addColumn<qint64>("pageSize");
        QTest::addColumn<qint64>("pageRows"); // rows on every page the service answers
        QTest::addColumn<qint64>("count");    // the count it claims on every page
        QTest::addColumn<qint64>("growth");   // how much the count grows from page to page
        QTest::addColumn<qint64>("rowsTaken");
        QTest::newRow("honest: 120 rows in pages of 50") << 50LL << 50LL << 120LL << 0LL << 150LL;
        QTest::newRow("count only: the service answers 20 of 50") << 0LL << 20LL << 60LL << 0LL
                                                                  << 60LL;
        QTest::newRow("an empty page ends it") << 50LL << 0LL << 1000LL << 0LL << 0LL;
        QTest::newRow("full pages forever under a growing count")
            << 50LL << 50LL << 100LL << 1000LL << 100LL;
        QTest::newRow("full pages forever, a huge count")
            << 50LL << 50LL << (qint64(1) << 40) << 0LL << PageCursor::defaultMaxRows;
    }
    void endsWhateverTheServiceAnswers()
    {
        QFETCH(qint64, pageSize);
        QFETCH(qint64, pageRows);
        QFETCH(qint64, count);
        QFETCH(qint64, growth);
        QFETCH(qint64, rowsTaken);
        PageCursor cursor(pageSize);
        qint64 taken = 0;
        qint64 pages = 0;
        qint64 offset = -1;
        do {
            // Every page is asked for at a new offset: nothing is read twice.
            QVERIFY(cursor.offset() > offset);
            offset = cursor.offset();
            taken += pageRows;
            QVERIFY2(++pages < 1000000, "the listing never ended");
        } while (cursor.advance(pageRows, count + growth * (pages - 1)));
        QCOMPARE(taken, rowsTaken);
    }
};

QTEST_GUILESS_MAIN(PageCursorTest)
#include "PageCursorTest.moc"
