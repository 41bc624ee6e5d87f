// The selection written out for photo editors, file managers and spreadsheets: exact bytes.

#include "services/transfers/SelectionExport.h"

#include <QTest>

using namespace pivra;

namespace {

// An empty imageId or selectedAt is left unset on the selection instead of being stored as empty
// text. The CSV test's third row relies on this: both values are absent there and its line ends in
// two empty fields.
SelectedGalleryImage entry(const QString &fileName, const QString &imageId = {},
                           const QString &selectedAt = {})
{
    SelectedGalleryImage selection;
    selection.imageDetails.fileName = fileName;
    if (!imageId.isEmpty())
        selection.image = imageId;
    if (!selectedAt.isEmpty())
        selection.selectedAt = selectedAt;
    return selection;
}

// A RAW+JPEG pair picked twice, a name without extension, a leading-dot name, non-ASCII text.
QList<SelectedGalleryImage> mixedSelection()
{
    // IMG_0001 comes as JPG and later as CR2 with another file between them, so merging the pair
    // cannot depend on the two being neighbours. The last name has two dots, which shows how much
    // of a name counts as its extension.
    return {entry("IMG_0001.JPG"), entry("IMG_0002.jpg"),
            entry("IMG_0001.CR2"), entry("scan 7"),
            entry(".hidden"),      entry(QString::fromUtf8("Caf\xC3\xA9.2.jpg"))};
}

} // namespace

class SelectionExportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formats_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QByteArray>("expected");
        // Six files give five names. IMG_0001.CR2 adds nothing because IMG_0001 is already listed,
        // and the name keeps its first position. Just the last suffix is cut, so the name ending
        // in .2.jpg keeps its .2, and .hidden stays whole because its leading dot starts no
        // extension.
        QTest::newRow("lightroom")
            << int(SelectionExport::Format::Lightroom)
            << QByteArray("IMG_0001, IMG_0002, scan 7, .hidden, Caf\xC3\xA9.2");
        QTest::newRow("captureone") << int(SelectionExport::Format::CaptureOne)
                                    << QByteArray("IMG_0001 IMG_0002 scan 7 .hidden Caf\xC3\xA9.2");
        // The plain list keeps extensions, so both IMG_0001 files appear. Line feeds stand between
        // names, with none after the last.
        QTest::newRow("list") << int(SelectionExport::Format::FileList)
                              << QByteArray("IMG_0001.JPG\nIMG_0002.jpg\nIMG_0001.CR2\nscan 7\n"
                                            ".hidden\nCaf\xC3\xA9.2.jpg");
    }

    void formats()
    {
        QFETCH(int, format);
        QFETCH(QByteArray, expected);
        QCOMPARE(
            SelectionExport::format(SelectionExport::Format(format), mixedSelection()).toUtf8(),
            expected);
    }

    void csvQuotesWhatNeedsIt()
    {
        const QList<SelectedGalleryImage> selections{
            entry("IMG_0001.jpg", "img-1", "2025-03-01T10:00:00Z"),
            entry("Smith, John \"best\".jpg", "img-2", "2025-03-01T10:05:00Z"),
            entry("two\nlines.jpg")};
        // Positions count from 1 and every line, the last included, ends in CR LF. A comma, a
        // quote or a line break puts the field in quotes, and quotes inside it are doubled.
        QCOMPARE(SelectionExport::format(SelectionExport::Format::Csv, selections).toUtf8(),
                 QByteArray("position,file_name,image_id,selected_at\r\n"
                            "1,IMG_0001.jpg,img-1,2025-03-01T10:00:00Z\r\n"
                            "2,\"Smith, John \"\"best\"\".jpg\",img-2,2025-03-01T10:05:00Z\r\n"
                            "3,\"two\nlines.jpg\",,\r\n"));
    }

    // A spreadsheet must show these names as text, never run them as formulas.
    void csvKeepsFormulasAsText_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("field");
        // The apostrophe is added before quoting: it stands inside the outer quotes, and the
        // name's own quotes are doubled after it.
        QTest::newRow("=") << "=HYPERLINK(\"http://x\")" << QByteArray("\"'=HYPERLINK(\"\"http://x\"\")\"");
        QTest::newRow("+") << "+1.jpg" << QByteArray("'+1.jpg");
        QTest::newRow("-") << "-2+3.jpg" << QByteArray("'-2+3.jpg");
        QTest::newRow("@") << "@SUM(A1).jpg" << QByteArray("'@SUM(A1).jpg");
        QTest::newRow("tab") << "\tcmd.jpg" << QByteArray("'\tcmd.jpg");
        // A carriage return needs both the apostrophe and the quotes, while the tab above needs
        // the apostrophe alone.
        QTest::newRow("carriage return") << "\rcmd.jpg" << QByteArray("\"'\rcmd.jpg\"");
        QTest::newRow("inside is fine") << "a=b.jpg" << QByteArray("a=b.jpg");
    }
    void csvKeepsFormulasAsText()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, field);
        // The id and the time get the same protection as the name: -id becomes '-id and =2025
        // becomes '=2025.
        QCOMPARE(SelectionExport::format(SelectionExport::Format::Csv,
                                         {entry(fileName, "-id", "=2025")})
                     .toUtf8(),
                 "position,file_name,image_id,selected_at\r\n1," + field + ",'-id,'=2025\r\n");
    }

    void emptySelectionsGiveEmptyLists()
    {
        QCOMPARE(SelectionExport::format(SelectionExport::Format::Lightroom, {}), QString());
        // Without selections the CSV is still a valid table, made of its header line.
        QCOMPARE(SelectionExport::format(SelectionExport::Format::Csv, {}),
                 QStringLiteral("position,file_name,image_id,selected_at\r\n"));
    }

    void formatNamesRoundTrip()
    {
        for (const QString &name : SelectionExport::formatNames())
            QVERIFY2(SelectionExport::formatFromName(name).has_value(), qPrintable(name));
        // A longer text that begins like a format name must not be taken for that format.
        QVERIFY(!SelectionExport::formatFromName("lightroomx").has_value());
    }
};

QTEST_GUILESS_MAIN(SelectionExportTest)
#include "SelectionExportTest.moc"
