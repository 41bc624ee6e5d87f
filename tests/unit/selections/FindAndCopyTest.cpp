// Finding the originals of a selection on the local disk and copying them: safe names, the
// search rules, and whole copy runs with scripted folder prompts.

#include "TransferTestSupport.h"
#include "UploadTestSupport.h"
#include "services/transfers/FileLocator.h"
#include "services/transfers/FileNames.h"
#include "services/transfers/PhotoCopyService.h"
#include "support/TaskWait.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace pivra;
using namespace pivra::test;
using namespace std::chrono_literals;

namespace {

// Opening with WriteOnly truncates, so a second call replaces the content of an existing file. The
// parent folder must already exist, or the open fails and the result is false; a short write gives
// false too.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that can't be opened reads as empty, the same as a file with no bytes. Comparisons
// against non-empty content therefore also fail when the file is missing.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden files are listed so that a stray dot file in a destination breaks the comparison;
// sub-folders are left out. Sorting goes by character code: "IMG_0003.JPG" comes before
// "img_0001.jpg", and "a (1).jpg" before "a.jpg" because a blank sorts before a dot. Expected
// lists have to be written in that order.
QStringList sortedNames(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    return names;
}

} // namespace

// Qt Test runs the private slots on a single object, so the temporary root and the three recorders
// are shared by all tests. A copy test builds its source folder, calls newService(), scripts the
// prompt answers, waits for the run and then checks disk, notices and service state. Because the
// root lives as long as the object, tests use folder names of their own, or rebuild the same
// content when data rows share one.
class FindAndCopyTest : public QObject
{
    Q_OBJECT

    QTemporaryDir root;
    // The service is given pointers to the notifier and the prompts, so both must outlive it. They
    // do: they are members, while each service is a local of one test.
    RecordingNotifier notifier;
    // Answers are scripted per run: the first goes to the source prompt, the second to the
    // destination prompt, and std::nullopt stands for a prompt the user cancelled.
    ScriptedDirectorySelector prompts;
    OpenedFolders opened;

    // A fresh folder under the test's root holding these files (content = name).
    QString folderWith(const QString &name, const QStringList &files)
    {
        // mkpath() also succeeds for an existing folder and does not empty it, so reusing a name
        // adds to or rewrites what is there.
        const QString path = root.filePath(name);
        QDir().mkpath(path);
        for (const QString &file : files)
            writeFile(QDir(path).filePath(file), file.toUtf8());
        return path;
    }

    // Clears what earlier runs recorded, so that checks on notices, opened folders and prompt
    // titles see this service's runs only. The scripted answers are not cleared; each test assigns
    // them itself before it starts a run.
    std::unique_ptr<PhotoCopyService> newService()
    {
        notifier.notices.clear();
        opened.folders.clear();
        prompts.askedTitles.clear();
        auto service = std::make_unique<PhotoCopyService>(&prompts, &notifier, opened.opener());
        // Without the closing pause a run ends as soon as its work is done. The test that cancels
        // during that pause sets a longer one again.
        service->setFinishPause(0ms);
        return service;
    }

private Q_SLOTS:
    // Each row pairs a raw name with the bare file name expected from it. An empty result means
    // that nothing usable was left, and callers have to be ready for it.
    void safeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "IMG_0001.JPG"
                               << "IMG_0001.JPG";
        // Only the part after the last separator counts, whether that is a slash or a backslash
        // and on whatever system the test runs.
        QTest::newRow("parent steps") << "../../etc/passwd"
                                      << "passwd";
        QTest::newRow("windows parent steps") << "..\\..\\Windows\\win.ini"
                                              << "win.ini";
        // A leading dot survives here. Refusing hidden names is left to downloadFileName(), whose
        // rows below cover it.
        QTest::newRow("absolute") << "/home/user/.bashrc"
                                  << ".bashrc";
        QTest::newRow("drive") << "C:\\photos\\a.jpg"
                               << "a.jpg";
        // The whole drive prefix has to go: dropping just the colon as a forbidden character would
        // give "Cevil.jpg".
        QTest::newRow("drive without separator") << "C:evil.jpg"
                                                 << "evil.jpg";
        // The colon here follows "a<b>c", not a single leading letter, so it is no drive prefix.
        // Only the character itself is removed and the text before it stays.
        QTest::newRow("forbidden characters") << "a<b>c:d\"e|f?g*h.jpg"
                                              << "abcdefgh.jpg";
        QTest::newRow("control characters") << QStringLiteral("a\nb\tc\x01.jpg") << "abc.jpg";
        // Dots and blanks alternate at the end, so they must be stripped until neither is left.
        // Trimming blanks once and then dots once would stop at "photo.jpg. ".
        QTest::newRow("trailing dots and blanks") << "  photo.jpg. . "
                                                  << "photo.jpg";
        // Windows reserves CON even with an extension, so the part before the dot decides and an
        // underscore is put in front.
        QTest::newRow("device name") << "CON.jpg"
                                     << "_CON.jpg";
        // The device name is recognised in any letter case, and the result keeps the case it was
        // given.
        QTest::newRow("device name in other case") << "nul"
                                                   << "_nul";
        QTest::newRow("dot dot") << ".."
                                 << "";
        QTest::newRow("only a separator") << "/"
                                          << "";
        // The part after the last separator is empty, and the folder name before it is not used in
        // its place.
        QTest::newRow("ends in a separator") << "photos/"
                                             << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void safeNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(FileNames::safeFileName(name), safe);
    }

    // The rows follow the order of preference: the name the service gave, then the last component
    // of the URL, then a generated name. A candidate is passed over when nothing is left of it or
    // when it would be a hidden file.
    void downloadNames_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::newRow("service name") << "DSC_1.jpg"
                                      << "http://h/media/x/other.jpg"
                                      << "DSC_1.jpg";
        // Reduced to its last component the name is ".profile", which is hidden, so the URL
        // supplies "a.jpg".
        QTest::newRow("hostile name: never a hidden file") << "../../../.profile"
                                                           << "http://h/a.jpg"
                                                           << "a.jpg";
        QTest::newRow("hidden name and URL: generated") << ".bashrc"
                                                        << "http://h/.ssh"
                                                        << "image-4.jpg";
        // The query holds slashes of its own. It has to be cut off before the last component is
        // taken, or the result would be "passwd".
        QTest::newRow("empty name: URL's last component, query stripped")
            << ""
            << "http://h/media/abc/IMG_7.jpg?sig=1&x=/etc/passwd"
            << "IMG_7.jpg";
        // The separators appear only once %2F is decoded, so the name must be reduced after
        // decoding: "../../evil.jpg" then becomes "evil.jpg".
        QTest::newRow("encoded separators in the URL") << ""
                                                       << "http://h/media/..%2F..%2Fevil.jpg"
                                                       << "evil.jpg";
        // Both sources come out empty: ".." leaves nothing, and the URL's path ends in its
        // separator.
        QTest::newRow("nothing usable: generated") << ".."
                                                   << "http://h/"
                                                   << "image-4.jpg";
    }
    void downloadNames()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, url);
        QFETCH(QString, expected);
        // The last argument is a position counted from zero, so 3 shows up as "image-4.jpg" in the
        // rows with a generated name.
        QCOMPARE(FileNames::downloadFileName(fileName, url, 3), expected);
    }

    // The caller's predicate decides which names are taken, so a plain list can stand in for a
    // folder here.
    void freeNames()
    {
        const QStringList taken{"a.jpg", "a (1).jpg", "noext"};
        const auto isTaken = [&taken](const QString &n) {
            return taken.contains(n);
        };
        QCOMPARE(FileNames::freeFileName("b.jpg", isTaken), "b.jpg");
        // Numbers are tried upwards from 1: "a.jpg" and "a (1).jpg" are both taken, so 2 is the
        // first free one. The number goes before the extension.
        QCOMPARE(FileNames::freeFileName("a.jpg", isTaken), "a (2).jpg");
        // With no extension to keep at the end, the number is simply appended.
        QCOMPARE(FileNames::freeFileName("noext", isTaken), "noext (1)");
    }

    // Calls the locator without options, so this pins down the default behaviour: whole names, top
    // folder only. Every file placed here tests one reason to match or not to match.
    void locatorMatchesWholeNamesInTheFolderOnly()
    {
        const QString folder =
            folderWith("locate", {"img_0001.jpg", "IMG_0002.jpeg", "other.jpg", "IMG_0004.JPG"});
        QDir(folder).mkpath("sub");
        writeFile(QDir(folder).filePath("sub/IMG_0003.jpg"), "nested");
        // The link carries a wanted name while its target does not, so finding it could only come
        // from accepting the link itself.
        QFile::link(QDir(folder).filePath("other.jpg"), QDir(folder).filePath("IMG_0005.jpg"));

        const FileSearchResult result =
            FileLocator::findFiles({"IMG_0001.JPG", "IMG_0002.jpg", "IMG_0003.jpg", "img_0004.jpg",
                                    "IMG_0005.jpg", "missing.jpg"},
                                   folder);
        // Names that were not found do not make the search a failure; four of the six are missing
        // here and it still succeeds.
        QVERIFY(result.success());
        QStringList names;
        for (const QString &path : result.files())
            names << QFileInfo(path).fileName();
        // Sorted so that the test does not depend on the order in which the locator returns its
        // files.
        names.sort();
        // Letter case ignored; .jpeg is not .jpg; the sub-folder is not searched; a link to a
        // file is not followed.
        QCOMPARE(names, (QStringList{"IMG_0004.JPG", "img_0001.jpg"}));
        QCOMPARE(result.message(), QStringLiteral("Found 2 files"));
    }

    // A card dump: RAW+JPEG pairs with sidecars, a name a Mac wrote decomposed, one name in
    // two folders, a RAW without its JPEG and a sidecar alone.
    void locatorOptions_data()
    {
        // Every row runs the same list of wanted names against the same card, built in
        // locatorOptions(); only the three options differ. Found paths are relative to the card
        // and sorted, missing names are spelled and ordered as they were asked for. IMG_0006.CR2
        // is on the card but never asked for, so it must not turn up in any row.
        QTest::addColumn<bool>("subfolders");
        QTest::addColumn<bool>("withoutExtension");
        QTest::addColumn<bool>("companions");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QStringList>("notFound");
        QTest::addColumn<QStringList>("ambiguous");

        // The file on disk uses "e" plus U+0301, the wanted name below uses the single character
        // U+00E9. They look alike but differ in code points, so they match only if both are
        // brought to one normal form before comparing.
        const QString cafe = QString::fromUtf8("Cafe\xCC\x81_0002"); // e + combining acute
        const QString wantedCafe = QString::fromUtf8("Caf\xC3\xA9_0002.JPG");
        QTest::newRow("whole names, top folder only")
            << false << false << false << QStringList{"IMG_0001.JPG"}
            << QStringList{wantedCafe, "IMG_0003.jpg", "IMG_0004.jpg", "IMG_0005.jpg",
                           "IMG_0009.jpg"}
            << QStringList{};
        // IMG_0003.jpg exists in folders 100 and 101. The copy in 100 is dated 30 days back, so
        // the one in 101 is taken and the name is reported as ambiguous as well as found.
        QTest::newRow("sub-folders, newest of two taken")
            << true << false << false
            << QStringList{"DCIM/100/" + cafe + ".jpg", "DCIM/101/IMG_0003.jpg", "IMG_0001.JPG"}
            << QStringList{"IMG_0004.jpg", "IMG_0005.jpg", "IMG_0009.jpg"}
            << QStringList{"IMG_0003.jpg"};
        // Asking for IMG_0004.jpg now finds IMG_0004.ARW. IMG_0005 has nothing but an .xmp, which
        // does not count as a picture, so it stays missing.
        QTest::newRow("without extension: the shot in every format, never a sidecar")
            << true << true << false
            << QStringList{"DCIM/100/" + cafe + ".NEF",
                           "DCIM/100/" + cafe + ".jpg",
                           "DCIM/101/IMG_0003.jpg",
                           "DCIM/101/IMG_0004.ARW",
                           "IMG_0001.CR2",
                           "IMG_0001.JPG"}
            << QStringList{"IMG_0005.jpg", "IMG_0009.jpg"} << QStringList{"IMG_0003.jpg"};
        // Companions depend on a file that matched by its whole name. IMG_0001.JPG brings its RAW
        // and both sidecars, but IMG_0004.ARW stays behind because there is no IMG_0004.jpg for it
        // to accompany. IMG_0001.tif.txt shares the start of the name and is still not a
        // companion.
        QTest::newRow("companions beside the file taken")
            << true << false << true
            << QStringList{"DCIM/100/" + cafe + ".NEF",
                           "DCIM/100/" + cafe + ".jpg",
                           "DCIM/101/IMG_0003.jpg",
                           "IMG_0001.CR2",
                           "IMG_0001.CR2.xmp",
                           "IMG_0001.JPG",
                           "IMG_0001.xmp"}
            << QStringList{"IMG_0004.jpg", "IMG_0005.jpg", "IMG_0009.jpg"}
            << QStringList{"IMG_0003.jpg"};
    }

    // Builds the card afresh for each row, runs the search with that row's options and compares
    // the three lists.
    void locatorOptions()
    {
        QFETCH(bool, subfolders);
        QFETCH(bool, withoutExtension);
        QFETCH(bool, companions);
        QFETCH(QStringList, found);
        QFETCH(QStringList, notFound);
        QFETCH(QStringList, ambiguous);

        const QString cafe = QString::fromUtf8("Cafe\xCC\x81_0002");
        const QString card =
            folderWith("card", {"IMG_0001.JPG", "IMG_0001.CR2", "IMG_0001.xmp", "IMG_0001.CR2.xmp",
                                "IMG_0001.tif.txt", "IMG_0006.CR2"});
        const QDir dir(card);
        dir.mkpath("DCIM/100");
        dir.mkpath("DCIM/101");
        // Each file contains its relative path, so the two IMG_0003.jpg differ in content, as a
        // real conflict needs. The plain literals are wrapped because a braced list in a range-for
        // must have elements of a single type, here QString.
        for (const QString &file :
             {"DCIM/100/" + cafe + ".jpg", "DCIM/100/" + cafe + ".NEF",
              QStringLiteral("DCIM/100/IMG_0003.jpg"), QStringLiteral("DCIM/101/IMG_0003.jpg"),
              QStringLiteral("DCIM/101/IMG_0004.ARW"), QStringLiteral("DCIM/101/IMG_0005.xmp")})
            QVERIFY(writeFile(dir.filePath(file), file.toUtf8()));
        // setFileTime() needs an open file. ReadWrite leaves the content in place, where WriteOnly
        // would have emptied it.
        QFile older(dir.filePath("DCIM/100/IMG_0003.jpg"));
        QVERIFY(older.open(QIODevice::ReadWrite));
        QVERIFY(older.setFileTime(QDateTime::currentDateTime().addDays(-30),
                                  QFileDevice::FileModificationTime));

        // IMG_0001.jpg is asked for twice, first and last; its file must still appear only once in
        // the result.
        const FileSearchResult result = FileLocator::findFiles(
            {"IMG_0001.jpg", QString::fromUtf8("Caf\xC3\xA9_0002.JPG"), "IMG_0003.jpg",
             "IMG_0004.jpg", "IMG_0005.jpg", "IMG_0009.jpg", "IMG_0001.jpg"},
            card, FindOptions{subfolders, withoutExtension, companions});
        QVERIFY(result.success());
        QStringList relative;
        for (const QString &path : result.files())
            relative << dir.relativeFilePath(path);
        relative.sort();
        QCOMPARE(relative, found);
        QCOMPARE(result.notFound(), notFound);
        QStringList ambiguousNames;
        // In the first row there is no ambiguous match and the loop body doesn't run, which is why
        // the names are also compared as a list after it.
        for (const AmbiguousMatch &match : result.ambiguous()) {
            ambiguousNames << match.name;
            QCOMPARE(match.taken, QStringList{dir.filePath("DCIM/101/IMG_0003.jpg")});
            QCOMPARE(match.others, QStringList{dir.filePath("DCIM/100/IMG_0003.jpg")});
        }
        QCOMPARE(ambiguousNames, ambiguous);
        // The rows share the folder name "card", so it is removed to let the next row start from
        // nothing.
        QVERIFY(QDir(card).removeRecursively());
    }

    // A folder that does not exist is a failure with a message naming the path, unlike a search
    // that merely misses some names.
    void locatorReportsAMissingFolder()
    {
        const QString missing = root.filePath("no-such-folder");
        const FileSearchResult result = FileLocator::findFiles({"a.jpg"}, missing);
        QVERIFY(!result.success());
        QVERIFY(result.files().isEmpty());
        QCOMPARE(result.message(), "Directory does not exist: " + missing);
    }

    // The plain run from prompts to closing state. Two of the five names do not exist, and the run
    // still counts as a success.
    void copiesWhatWasFoundAndKeepsTheNameOnDisk()
    {
        const QString source =
            folderWith("src1", {"img_0001.jpg", "IMG_0002.jpg", "IMG_0003.JPG", "unrelated.jpg"});
        // None of these three levels exists beforehand; the run has to create them all.
        const QString destination = root.filePath("dst1/new/nested");
        auto service = newService();
        prompts.answers = {source, destination};

        const bool result = waitForTask(service->findAndCopySelectedImages(
            {"IMG_0001.JPG", "IMG_0002.jpg", "IMG_0003.jpg", "IMG_0009.jpg", "IMG_0010.jpg"}));

        QVERIFY(result);
        // Copies keep the spelling on disk, not the one asked for: "img_0001.jpg" was requested as
        // "IMG_0001.JPG".
        QCOMPARE(sortedNames(destination),
                 (QStringList{"IMG_0002.jpg", "IMG_0003.JPG", "img_0001.jpg"}));
        QCOMPARE(readFile(QDir(destination).filePath("img_0001.jpg")), "img_0001.jpg");
        QCOMPARE(prompts.askedTitles,
                 (QStringList{"Select Source Images", "Select folder to copy selected images"}));
        QVERIFY(notifier.hasMessageStartingWith("Found 3 images in " + source));
        QCOMPARE(notifier.messagesTitled("Copy Complete"), QStringList{"Copied 3 files"});
        QCOMPARE(opened.folders, QStringList{destination});
        // After the run the service is idle and its panel hidden, yet the progress object can
        // still be read and holds the final text.
        QVERIFY(!service->isCopying());
        QVERIFY(!service->progressPanelShown());
        QCOMPARE(service->copyProgress()->fileName(), QStringLiteral("Complete"));
    }

    void aFailedCopyIsCountedAndTheRunGoesOn()
    {
        const QString source = folderWith("src2", {"a.jpg", "b.jpg", "c.jpg"});
        const QString destination = root.filePath("dst2");
        auto service = newService();
        prompts.answers = {source, destination};
        // The last file disappears after the search found it.
        connect(service.get(), &PhotoCopyService::fileCopied, this,
                [&source](const QString &target) {
                    // fileCopied arrives between two files, so c.jpg is gone before its turn
                    // comes. This relies on a.jpg being copied before c.jpg.
                    if (target.endsWith("a.jpg"))
                        QFile::remove(QDir(source).filePath("c.jpg"));
                });

        const bool result =
            waitForTask(service->findAndCopySelectedImages({"a.jpg", "b.jpg", "c.jpg"}));

        // One failed file makes the result false, though the others are copied and the notice is
        // still titled "Copy Complete" with both counts.
        QVERIFY(!result);
        QCOMPARE(sortedNames(destination), (QStringList{"a.jpg", "b.jpg"}));
        QCOMPARE(notifier.messagesTitled("Copy Complete"),
                 QStringList{"Copied 2 files (1 failed)"});
    }

    void neverOverwrites()
    {
        const QString source = folderWith("src3", {"a.jpg", "b.jpg"});
        const QString destination = folderWith("dst3", {"a.jpg"});
        // The content must differ from the source's a.jpg. Left as folderWith() wrote it, it would
        // have the same bytes and count as already there instead of forcing a second name.
        writeFile(QDir(destination).filePath("a.jpg"), "the studio's own file");
        auto service = newService();
        prompts.answers = {source, destination};

        QVERIFY(waitForTask(service->findAndCopySelectedImages({"a.jpg", "b.jpg"})));
        QCOMPARE(readFile(QDir(destination).filePath("a.jpg")), "the studio's own file");
        QCOMPARE(readFile(QDir(destination).filePath("a (1).jpg")), "a.jpg");
        QCOMPARE(sortedNames(destination), (QStringList{"a (1).jpg", "a.jpg", "b.jpg"}));

        // Copying a folder onto itself leaves every file alone and adds nothing.
        service = newService();
        // Source and destination are the same folder, so each file meets itself. Both are counted
        // as already there, and the run succeeds with nothing copied.
        prompts.answers = {source, source};
        QVERIFY(waitForTask(service->findAndCopySelectedImages({"a.jpg", "b.jpg"})));
        QCOMPARE(sortedNames(source), (QStringList{"a.jpg", "b.jpg"}));
        QCOMPARE(readFile(QDir(source).filePath("a.jpg")), "a.jpg");
        QCOMPARE(notifier.messagesTitled("Copy Complete"),
                 QStringList{"Copied 0 files (2 already there)"});
    }

    void aSecondRunAddsNoDuplicates()
    {
        const QString source = folderWith("again-src", {"a.jpg", "b.jpg", "c.jpg"});
        const QString destination = root.filePath("again-dst");
        auto service = newService();
        prompts.answers = {source, destination};
        QVERIFY(waitForTask(service->findAndCopySelectedImages({"a.jpg", "b.jpg"})));
        // Changed between the runs, so the second one meets all three cases: a.jpg is identical
        // and skipped, b.jpg differs and becomes "b (1).jpg", c.jpg is new. That gives 2 copied
        // and 1 already there.
        QVERIFY(writeFile(QDir(source).filePath("b.jpg"), "b.jpg, edited since"));

        service = newService();
        prompts.answers = {source, destination};
        QVERIFY(waitForTask(service->findAndCopySelectedImages({"a.jpg", "b.jpg", "c.jpg"})));
        // Only the file that changed arrives under a second name.
        QCOMPARE(sortedNames(destination),
                 (QStringList{"a.jpg", "b (1).jpg", "b.jpg", "c.jpg"}));
        QCOMPARE(readFile(QDir(destination).filePath("b (1).jpg")), "b.jpg, edited since");
        QCOMPARE(notifier.messagesTitled("Copy Complete"),
                 QStringList{"Copied 2 files (1 already there)"});
    }

    // A card whose camera writes JPEGs and RAWs to separate folders, with a backup copy of one
    // JPEG: each picked shot arrives whole, and only real conflicts are reported.
    void rawAndJpegInSeparateFoldersAreOneShot()
    {
        const QString card = root.filePath("card2");
        const QDir dir(card);
        for (const QString &folder : {"JPG", "RAW", "BACKUP", "OLD"})
            QVERIFY(dir.mkpath(folder));
        // The content is the file name without its folder, which lets the backup below be given
        // exactly the same bytes.
        for (const QString &file : {"JPG/IMG_0005.JPG", "RAW/IMG_0005.CR2", "RAW/IMG_0005.CR2.xmp",
                                    "JPG/IMG_0006.JPG", "RAW/IMG_0006.CR2", "JPG/IMG_0007.JPG"})
            QVERIFY(writeFile(dir.filePath(file), file.section('/', -1).toUtf8()));
        // The same bytes in a backup folder are no question; other bytes under one name are.
        QVERIFY(writeFile(dir.filePath("BACKUP/IMG_0005.JPG"), "IMG_0005.JPG"));
        QVERIFY(writeFile(dir.filePath("OLD/IMG_0007.JPG"), "an older edit"));
        QFile older(dir.filePath("OLD/IMG_0007.JPG"));
        QVERIFY(older.open(QIODevice::ReadWrite));
        // Makes the OLD copy the older of the two, so JPG/IMG_0007.JPG is the one taken and the
        // OLD one is listed under others.
        QVERIFY(older.setFileTime(QDateTime::currentDateTime().addDays(-3),
                                  QFileDevice::FileModificationTime));
        older.close();

        const QString destination = root.filePath("card2-out");
        auto service = newService();
        prompts.answers = {card, destination};
        QVERIFY(waitForTask(service->findAndCopySelectedImages(
            {"IMG_0005.jpg", "IMG_0006.jpg", "IMG_0007.jpg"}, FindOptions{true, true, true})));

        // Three files for IMG_0005, two for IMG_0006 and one for IMG_0007 make the six in the
        // notice. The sidecar comes along from beside the RAW, not from the JPEG's folder.
        QCOMPARE(sortedNames(destination),
                 (QStringList{"IMG_0005.CR2", "IMG_0005.CR2.xmp", "IMG_0005.JPG", "IMG_0006.CR2",
                              "IMG_0006.JPG", "IMG_0007.JPG"}));
        QCOMPARE(readFile(QDir(destination).filePath("IMG_0007.JPG")), "IMG_0007.JPG");
        // Only IMG_0007 counts as a conflict. The second IMG_0005.JPG has the same bytes and is
        // neither reported nor copied under another name.
        QCOMPARE(service->ambiguousMatches().size(), 1);
        QCOMPARE(service->ambiguousMatches().first().others,
                 QStringList{dir.filePath("OLD/IMG_0007.JPG")});
        // Not a plain "Copy Complete": the studio is sent to the report.
        QVERIFY(notifier.messagesTitled("Copy Complete").isEmpty());
        const QStringList warning = notifier.messagesTitled("Copy Complete: check 1 name");
        QCOMPARE(warning.size(), 1);
        QVERIFY2(warning.first().startsWith("Copied 6 files. 1 name matched different files"),
                 qPrintable(warning.first()));
    }

    // Only ordinary files are found and read: links, pipes and sockets are never followed or
    // opened, hidden folders are not searched, and copies get the user's usual permissions.
    void onlyOrdinaryFilesAreFoundAndCopied_data()
    {
        // Each kind puts IMG_1.jpg within reach of the search in a form that must be passed over,
        // next to a plain.jpg that must be copied.
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("socket") << "socket";
        QTest::newRow("link to a file") << "file link";
        QTest::newRow("link to a folder") << "folder link";
        QTest::newRow("hidden folder") << "hidden folder";
    }
    void onlyOrdinaryFilesAreFoundAndCopied()
    {
        QFETCH(QString, kind);
        const QString source = folderWith("ordinary-" + kind, {"plain.jpg"});
        const QString elsewhere = folderWith("elsewhere-" + kind, {"IMG_1.jpg"});
        // Narrows the source to its owner, so that the check at the end can tell a copy with fresh
        // permissions from one that inherited these.
        QFile::setPermissions(QDir(source).filePath("plain.jpg"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString trap = QDir(source).filePath("IMG_1.jpg");
        QLocalServer server; // listens for the whole run: its socket file exists meanwhile
        if (kind == "pipe") {
            // Opening a pipe for reading normally blocks until a writer appears, so a run that
            // tried to read this one would hang rather than fail.
            QCOMPARE(::mkfifo(QFile::encodeName(trap).constData(), 0600), 0);
        } else if (kind == "socket") {
            QVERIFY(server.listen(trap));
        } else if (kind == "file link") {
            QVERIFY(QFile::link(QDir(elsewhere).filePath("IMG_1.jpg"), trap));
        } else if (kind == "folder link") {
            // The search below includes sub-folders, so following this link would reach
            // linked/IMG_1.jpg.
            QVERIFY(QFile::link(elsewhere, QDir(source).filePath("linked")));
        } else {
            QVERIFY(QDir(source).mkpath(".config"));
            QVERIFY(writeFile(QDir(source).filePath(".config/IMG_1.jpg"), "secret"));
        }

        const QString destination = root.filePath("ordinary-out-" + kind);
        auto service = newService();
        prompts.answers = {source, destination};
        QVERIFY(waitForTask(service->findAndCopySelectedImages(
            {"IMG_1.jpg", "plain.jpg"}, FindOptions{true, false, false})));
        QCOMPARE(sortedNames(destination), QStringList{"plain.jpg"});
        // What was passed over is reported as not found rather than dropped silently.
        QCOMPARE(service->notFoundNames(), QStringList{"IMG_1.jpg"});

        // The source was readable by its owner only; the copy is an ordinary new file.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        const QFileInfo copy(QDir(destination).filePath("plain.jpg"));
        // A read bit is expected exactly where the mask does not clear it: with 022 both group and
        // others may read the copy, with 077 neither may.
        QCOMPARE(bool(copy.permissions() & QFileDevice::ReadOther), !(mask & S_IROTH));
        QCOMPARE(bool(copy.permissions() & QFileDevice::ReadGroup), !(mask & S_IRGRP));
    }

    // Cancel during the search ends the run without asking for a destination; cancel during
    // the closing pause changes nothing, and only the outcome is shown.
    void cancelDuringTheSearchAndTheClosingPause()
    {
        const QString source = folderWith("cancel-search", {"a.jpg"});
        auto service = newService();
        prompts.answers = {source, root.filePath("never")};
        PhotoCopyService *searching = service.get();
        // Cancels from inside the progress signal, which pins the moment: the file name field
        // carries the status text while the search is on. The same trick with "Complete" hits the
        // closing pause further down.
        connect(searching, &PhotoCopyService::copyProgressChanged, this, [searching] {
            if (searching->copyProgressOrEmpty().fileName() == u"Searching for files...")
                searching->cancelCopy();
        });
        QVERIFY(!waitForTask(service->findAndCopySelectedImages({"a.jpg"})));
        QCOMPARE(prompts.askedTitles, QStringList{"Select Source Images"});
        // A cancelled search must not be reported as one that found nothing.
        QVERIFY(notifier.messagesTitled("Search Error").isEmpty());
        QVERIFY(!QFileInfo::exists(root.filePath("never")));
        QVERIFY(!service->isCopying());
        QVERIFY(!service->progressPanelShown());

        // The assignment destroys the first service and its connection with it, so the first
        // handler can't cancel this run.
        service = newService();
        // A real pause is needed here, so that there is a closing phase in which the cancel can
        // arrive.
        service->setFinishPause(200ms);
        prompts.answers = {source, root.filePath("closing")};
        PhotoCopyService *raw = service.get();
        connect(raw, &PhotoCopyService::copyProgressChanged, this, [raw] {
            if (raw->copyProgressOrEmpty().fileName() == u"Complete")
                raw->cancelCopy();
        });
        QVERIFY(waitForTask(service->findAndCopySelectedImages({"a.jpg"})));
        QCOMPARE(notifier.messagesTitled("Copy Complete"), QStringList{"Copied 1 files"});
        QVERIFY(notifier.messagesTitled("Cancelled").isEmpty());
    }

    // The value is the number of prompts answered before one is cancelled.
    void cancelledPromptsLeaveTheServiceIdle_data()
    {
        QTest::addColumn<int>("answered");
        QTest::newRow("source prompt") << 0;
        QTest::newRow("destination prompt") << 1;
    }
    void cancelledPromptsLeaveTheServiceIdle()
    {
        QFETCH(int, answered);
        const QString source = folderWith("src4", {"a.jpg"});
        auto service = newService();
        prompts.answers = {};
        if (answered > 0)
            prompts.answers << source;
        // With 1 answered the script is {source, nullopt}, so the second prompt is cancelled; with
        // 0 the first one is. Either way the number of prompts shown is one more than the number
        // answered.
        prompts.answers << std::nullopt;

        QVERIFY(!waitForTask(service->findAndCopySelectedImages({"a.jpg"})));
        QCOMPARE(prompts.askedTitles.size(), answered + 1);
        QVERIFY(opened.folders.isEmpty());
        QVERIFY(!service->isCopying());
        QVERIFY(!service->progressPanelShown());
        QVERIFY(notifier.messagesTitled("Copy Complete").isEmpty());
    }

    void nothingFoundEndsTheRun()
    {
        const QString source = folderWith("src5", {"x.jpg"});
        auto service = newService();
        // A destination is scripted although it must not be asked for, so a needless second prompt
        // shows up in the title count.
        prompts.answers = {source, root.filePath("dst5")};
        QVERIFY(!waitForTask(service->findAndCopySelectedImages({"a.jpg"})));
        QCOMPARE(notifier.messagesTitled("Search Error"),
                 QStringList{"No matching files found in the selected directory"});
        QCOMPARE(prompts.askedTitles.size(), 1); // no destination asked for
        QVERIFY(!service->isCopying());
        QVERIFY(!service->progressPanelShown());
    }

    void cancelStopsAfterTheFileInHand()
    {
        const QString source = folderWith("src6", {"a.jpg", "b.jpg", "c.jpg"});
        const QString destination = root.filePath("dst6");
        auto service = newService();
        prompts.answers = {source, destination};
        PhotoCopyService *raw = service.get();
        // The signal comes once a file is completely copied, so the cancel takes effect before the
        // next one starts.
        connect(raw, &PhotoCopyService::fileCopied, this, [raw] { raw->cancelCopy(); });

        QVERIFY(!waitForTask(service->findAndCopySelectedImages({"a.jpg", "b.jpg", "c.jpg"})));
        // Only the number is checked, so the test does not depend on which file is copied first.
        // The finished file stays.
        QCOMPARE(sortedNames(destination).size(), 1);
        QVERIFY(notifier.messagesTitled("Copy Complete").isEmpty());
        QCOMPARE(notifier.messagesTitled("Cancelled"), QStringList{"Copy operation cancelled"});
        // The destination is opened even after a cancel, since a file has already arrived there.
        QCOMPARE(opened.folders, QStringList{destination});
        QVERIFY(!service->isCopying());

        // The next run is not affected by the earlier cancel.
        disconnect(raw, &PhotoCopyService::fileCopied, this, nullptr);
        prompts.answers = {source, root.filePath("dst6b")};
        QVERIFY(waitForTask(service->findAndCopySelectedImages({"a.jpg", "b.jpg", "c.jpg"})));
        QCOMPARE(sortedNames(root.filePath("dst6b")).size(), 3);
    }

    void aFailureEndsTheRunSoTheNextOneStarts()
    {
        const QString source = folderWith("src7", {"a.jpg"});
        // A file stands where the destination folder should be created.
        const QString blocked = root.filePath("blocked");
        writeFile(blocked, "not a folder");
        auto service = newService();
        // No folder can be created below a regular file, so the run fails after both prompts, when
        // the destination has to be made.
        prompts.answers = {source, blocked + "/inside"};

        QVERIFY(!waitForTask(service->findAndCopySelectedImages({"a.jpg"})));
        QCOMPARE(notifier.titles().last(), QStringLiteral("Error"));
        QVERIFY(notifier.hasMessageStartingWith("Copy process failed: "));
        QVERIFY(!service->isCopying());
        QVERIFY(!service->progressPanelShown());

        // Deliberately the same service: a busy state left over from the failed run would show
        // only there.
        prompts.answers = {source, root.filePath("dst7")};
        QVERIFY(waitForTask(service->findAndCopySelectedImages({"a.jpg"})));
        QCOMPARE(sortedNames(root.filePath("dst7")), QStringList{"a.jpg"});
    }
};

// Provides a main() with a QCoreApplication, which gives the asynchronous runs an event loop
// without needing a display. The moc file is included after it because a Q_OBJECT class defined in
// a .cpp needs its generated code in the same translation unit.
QTEST_GUILESS_MAIN(FindAndCopyTest)
#include "FindAndCopyTest.moc"
