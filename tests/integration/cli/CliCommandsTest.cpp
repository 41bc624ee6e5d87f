// The command line as a studio runs it against the stand-in: upload sizes that follow the
// gallery's setting, service texts that cannot drive the terminal, secrets that are never
// options or echoes, and a download that keeps the studio's files and says what it missed.

#include "UploadServiceFixture.h"
#include "UploadTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace pivra;
using namespace pivra::test;

namespace {

// What one finished run of the program left behind. The exit code stays -1 when the program did
// not start, crashed or had to be killed, so it cannot be mistaken for a code the program chose.
// The two output streams are kept apart because some tests care which one a text went to.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// A file that cannot be opened gives the same empty result as an empty file, so a test has to rule
// out empty data before it draws anything from a comparison.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class CliCommandsTest : public QObject
{
    Q_OBJECT

    UploadServiceFixture fixture;
    QTemporaryDir home;
    QTemporaryDir files;

    // Built anew for each run from the system's environment, with the home and configuration
    // folders moved into a temporary one, so a run neither reads nor changes the settings of
    // whoever runs the tests.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        // A documents folder set on the machine could point outside the temporary home, so the
        // variable is taken out.
        env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
        env.insert(QStringLiteral("PIVRA_API_BASE_URL"), fixture.service.baseUrl().toString());
        env.insert(QStringLiteral("PIVRA_ACCESS_TOKEN"), fixture.access);
        env.insert(QStringLiteral("PIVRA_REFRESH_TOKEN"), fixture.refresh);
        return env;
    }

    // PIVRA_BIN names the program to test. If it is not set, the process does not start, and
    // pivra() reports that as exit code -1.
    void start(QProcess &process, const QStringList &arguments) const
    {
        process.setProcessEnvironment(environment());
        process.start(qEnvironmentVariable("PIVRA_BIN"), arguments);
    }

    Run pivra(const QStringList &arguments, const QByteArray &input = {}) const
    {
        QProcess process;
        start(process, arguments);
        if (!process.waitForStarted(10000))
            return {};
        process.write(input);
        // Closes standard input after the given bytes are written. A command that reads its input
        // to the end would otherwise wait until the time limit.
        process.closeWriteChannel();
        Run run;
        // After two minutes the program is killed; the second wait collects it before its output
        // is read.
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
        }
        // exitCode() means something only after a normal exit. A killed or crashed program gives
        // -1, which matches none of the codes the tests expect.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }

    void setUploadOriginal(const QString &gallery, bool original) const
    {
        const auto reply = fixture.service.request(
            "PATCH", fixture.api(QStringLiteral("events/galleries/%1/").arg(gallery)),
            {{QStringLiteral("upload_original"), original}}, fixture.access.toUtf8());
        QCOMPARE(reply.status, 200);
    }

    // The bytes the gallery stores for each file name.
    QHash<QString, QByteArray> storedFiles(const QString &gallery) const
    {
        // The result is keyed by file name, so two images with the same name in one gallery would
        // leave only the later one. Each test uses a gallery of its own and distinct names.
        QHash<QString, QByteArray> stored;
        for (const QJsonValue &value : fixture.galleryImages(gallery)) {
            const QJsonObject image = value.toObject();
            const QUrl url(image.value(QStringLiteral("raw_image"))
                               .toObject()
                               .value(QStringLiteral("url"))
                               .toString());
            stored[image.value(QStringLiteral("file_name")).toString()] =
                fixture.service.request("GET", url).body;
        }
        return stored;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(fixture.start());
        // Larger than the down-scaled size, so a copy differs from the file.
        QVERIFY(writeJpeg(files.filePath(QStringLiteral("large.jpg")), 3000, 2000));
    }

    // The first two rows show the gallery's setting deciding alone; in the last two the option
    // wins over it. For example, the gallery in the third row asks for originals, but --downscale
    // is given, so the stored bytes must differ from the file.
    void uploadSizeFollowsTheGallery_data()
    {
        QTest::addColumn<bool>("galleryOriginal");
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("storedAsIs");
        QTest::newRow("gallery: originals") << true << QString() << true;
        QTest::newRow("gallery: copies") << false << QString() << false;
        QTest::newRow("originals, --downscale") << true << QStringLiteral("--downscale") << false;
        QTest::newRow("copies, --original") << false << QStringLiteral("--original") << true;
    }
    void uploadSizeFollowsTheGallery()
    {
        QFETCH(bool, galleryOriginal);
        QFETCH(QString, option);
        QFETCH(bool, storedAsIs);
        // The row's tag becomes the gallery's name, so each row uploads into a fresh gallery and
        // finds only its own image there.
        const QString gallery = fixture.createGallery(QString::fromLatin1(QTest::currentDataTag()));
        setUploadOriginal(gallery, galleryOriginal);
        QStringList arguments{QStringLiteral("upload"), gallery};
        if (!option.isEmpty())
            arguments << option;
        arguments << files.filePath(QStringLiteral("large.jpg"));

        const Run run = pivra(arguments);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QByteArray stored = storedFiles(gallery).value(QStringLiteral("large.jpg"));
        // Needed before the comparison: missing data would also differ from the file and would let
        // the rows that expect a copy pass.
        QVERIFY(!stored.isEmpty());
        // Compares two yes-or-no answers, so a copy that turns out identical to the file fails
        // just as an altered original does.
        QCOMPARE(stored == readFile(files.filePath(QStringLiteral("large.jpg"))), storedAsIs);
    }

    // A gallery set to originals, watched during the event: what is stored is the studio's
    // file, byte for byte.
    void theWatchSendsOriginalsWhenTheGalleryAsks()
    {
        const QString gallery = fixture.createGallery(QStringLiteral("watched originals"));
        setUploadOriginal(gallery, true);
        QTemporaryDir folder;
        QProcess watch;
        // Both streams are merged, so the expected texts are found whichever stream they are
        // written to.
        watch.setProcessChannelMode(QProcess::MergedChannels);
        start(watch, {QStringLiteral("watch"), gallery, folder.path()});
        QVERIFY(watch.waitForStarted(10000));
        QByteArray output;
        // Each try adds the newly arrived bytes to what came before. readAll() returns only unread
        // data, so a text that arrives in two pieces would be missed without the sum.
        QTRY_VERIFY_WITH_TIMEOUT((output += watch.readAll()).contains("Watching"), 30000);
        // There is no further waiting here, so this line has to be printed no later than the
        // "Watching" one.
        QVERIFY(output.contains("Sending the original files"));
        // Written only once the watch has reported itself running, so the picture arrives during
        // the watch and is not already in the folder at the start.
        QVERIFY(writeJpeg(folder.filePath(QStringLiteral("event.jpg")), 2800, 2000));
        QTRY_VERIFY_WITH_TIMEOUT((output += watch.readAll()).contains("sent event.jpg"), 60000);
        ::kill(pid_t(watch.processId()), SIGTERM);
        QVERIFY(watch.waitForFinished(30000));
        // SIGTERM is the ordinary way to end a watch, so the program has to handle it and leave
        // with 0.
        QCOMPARE(watch.exitCode(), 0);
        QCOMPARE(storedFiles(gallery).value(QStringLiteral("event.jpg")),
                 readFile(folder.filePath(QStringLiteral("event.jpg"))));
    }

    // Names that carry terminal escape sequences are printed as plain text.
    void serviceTextCannotDriveTheTerminal()
    {
        const QString gallery = fixture.createGallery(QStringLiteral("plain"));
        // The literal is split before "2J" because a hex escape takes in every hex digit that
        // follows; joined up, the 2 would become part of the \x9b character.
        const QString hostile = QStringLiteral("Evil\x1b]0;owned\x07\x1b]52;c;cm0gLXJmIH4=\x07\x9b"
                                               "2J");
        QCOMPARE(fixture.service
                     .dev("PATCH", QStringLiteral("galleries/") + gallery,
                          {{QStringLiteral("name"), hostile}})
                     .status,
                 200);
        const Run run = pivra({QStringLiteral("galleries"), fixture.projectId});
        QCOMPARE(run.exitCode, 0);
        // The control characters are dropped and the printable rest of the name stays, so the
        // gallery can still be recognised in the list.
        QVERIFY(run.out.contains("Evil]0;owned]52;c;cm0gLXJmIH4=2J"));
        // The cast matters where char is signed: the bytes of non-ASCII UTF-8 text would be
        // negative and wrongly fail the comparison with 0x20.
        for (const char c : run.out)
            QVERIFY2(uchar(c) >= 0x20 || c == '\t' || c == '\n', qPrintable(QString::number(c)));
        // U+009B is written in UTF-8 as the bytes c2 9b. Both are above 0x20, so the loop above
        // would let the character through.
        QVERIFY(!run.out.contains("\xc2\x9b"));
    }

    // Tokens are never options (a command line is visible to other users), and a password is
    // read only from a terminal unless --password-stdin says otherwise.
    void secretsAreNeverOptions()
    {
        const QString gallery = fixture.createGallery(QStringLiteral("secrets"));
        for (const QString &option : {QStringLiteral("--access-token"),
                                      QStringLiteral("--refresh-token")}) {
            const Run run = pivra({QStringLiteral("upload"), option, QStringLiteral("x"), gallery,
                                   files.filePath(QStringLiteral("large.jpg"))});
            // Valid tokens are already in the environment, so exit code 2 comes from the option
            // being refused and not from a missing sign-in.
            QCOMPARE(run.exitCode, 2);
        }
        // The password arrives through a pipe and --password-stdin is not given, so the command
        // must refuse it and name the option. Neither output stream may repeat the password.
        const Run login = pivra({QStringLiteral("login"), QStringLiteral("--email"),
                                 fixture.service.demoEmail()},
                                fixture.service.demoPassword().toUtf8() + '\n');
        QCOMPARE(login.exitCode, 2);
        QVERIFY(login.err.contains("--password-stdin"));
        QVERIFY(!login.out.contains(fixture.service.demoPassword().toUtf8()));
        QVERIFY(!login.err.contains(fixture.service.demoPassword().toUtf8()));
    }

    // A download into the studio's folder keeps the file already there, and a file the
    // service did not give is named at the end, with exit code 1.
    void downloadKeepsFilesAndNamesWhatItMissed()
    {
        const QString gallery =
            fixture.createGallery(QStringLiteral("selection to download"), 2);
        // The three pictures are 81, 82 and 83 pixels wide, so no two files are the same.
        for (int i = 1; i <= 3; ++i)
            QVERIFY(writeJpeg(files.filePath(QStringLiteral("S_%1.jpg").arg(i)), 80 + i, 60));
        const Run upload = pivra({QStringLiteral("upload"), gallery,
                                  files.filePath(QStringLiteral("S_1.jpg")),
                                  files.filePath(QStringLiteral("S_2.jpg")),
                                  files.filePath(QStringLiteral("S_3.jpg"))});
        QVERIFY2(upload.exitCode == 0, upload.err.constData());
        QJsonArray ids;
        QString missingPath;
        for (const QJsonValue &value : fixture.galleryImages(gallery)) {
            const QJsonObject image = value.toObject();
            ids.append(image.value(QStringLiteral("id")));
            // Only the path of the second image is kept, because the fault is matched against the
            // path of a request.
            if (image.value(QStringLiteral("file_name")).toString() == u"S_2.jpg")
                missingPath = QUrl(image.value(QStringLiteral("raw_image"))
                                       .toObject()
                                       .value(QStringLiteral("url"))
                                       .toString())
                                  .path();
        }
        QCOMPARE(ids.size(), 3);
        QCOMPARE(fixture.service
                     .dev("POST", QStringLiteral("galleries/%1/selections").arg(gallery),
                          {{QStringLiteral("image_ids"), ids}})
                     .status,
                 200);
        // The path is escaped because the fault treats it as a pattern, in which the dot before
        // "jpg" would match any character.
        QVERIFY(fixture.fault({{QStringLiteral("path"), QRegularExpression::escape(missingPath)},
                               {QStringLiteral("status"), 404},
                               {QStringLiteral("count"), 5}}));

        QTemporaryDir target;
        // A file with the same name as a selected image is already in the target folder, holding
        // text that no download could produce.
        QFile master(target.filePath(QStringLiteral("S_1.jpg")));
        QVERIFY(master.open(QIODevice::WriteOnly));
        master.write("the studio's edited master");
        // Closing writes the text to disk before the other process looks at the folder.
        master.close();

        const Run run = pivra({QStringLiteral("download-selected"), gallery,
                               QStringLiteral("--to"), target.path()});
        // Lifted before the first check, since a failed check leaves the test at once.
        fixture.clearFaults();
        QCOMPARE(run.exitCode, 1);
        // Three images were selected and one was refused with 404, which makes two of three.
        QVERIFY2(run.err.contains("Downloaded 2 of 3 images. Not downloaded: S_2.jpg (404)"),
                 run.err.constData());
        QCOMPARE(readFile(target.filePath(QStringLiteral("S_1.jpg"))),
                 QByteArray("the studio's edited master"));
        const QByteArray downloaded = readFile(target.filePath(QStringLiteral("S_1 (1).jpg")));
        // A JPEG file starts with the bytes ff d8, so the numbered file is the downloaded picture
        // and not a copy of the studio's text.
        QVERIFY(downloaded.startsWith("\xff\xd8"));
        QVERIFY(QFileInfo::exists(target.filePath(QStringLiteral("S_3.jpg"))));
        // The refused image must not leave an empty or partial file under its name.
        QVERIFY(!QFileInfo::exists(target.filePath(QStringLiteral("S_2.jpg"))));
    }
};

// The tests need only an event loop and child processes, so a plain QCoreApplication is enough and
// no display is required.
QTEST_GUILESS_MAIN(CliCommandsTest)
#include "CliCommandsTest.moc"
