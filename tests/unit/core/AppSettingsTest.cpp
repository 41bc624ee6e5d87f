// Where each address comes from: the command line, the environment, the user's QSettings, the
// machine-wide files an administrator leaves in /etc/xdg, and the built-in defaults.

#include "core/AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace pivra;

// The argument list and the machine files are passed to AppSettings::load() as parameters, while
// the environment and the user's QSettings are process-wide state that cleanup() has to remove.
class AppSettingsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // A machine-wide file the way an administrator writes it.
    QString writeMachineFile(const QString &folder, const QString &body)
    {
        // The folder "first" gives first/PivraStudio/PivraStudio.conf below the temporary
        // directory, the same tail that machineSettingsFiles() appends to its folders.
        const QString path = dir.filePath(folder + QStringLiteral("/PivraStudio/PivraStudio.conf"));
        // QFile::open() does not create missing folders.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // Data rows share the directory and reuse the same names, so truncating keeps an address
        // from an earlier row out of the next one. QVERIFY cannot stand here, since it returns
        // without a value.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        // The local QFile is closed on return, which flushes the text before the caller loads it.
        file.write(body.toUtf8());
        return path;
    }

    // The group and key together match the name network/apiBaseUrl that the tests set through
    // QSettings.
    static QString apiLine(const QString &url)
    {
        return QStringLiteral("[network]\napiBaseUrl=%1\n").arg(url);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The user's QSettings file lands in the test's private home.
        QCoreApplication::setOrganizationName(QStringLiteral("Pivra"));
        // Both names must be set before the first default-constructed QSettings, which finds its
        // file from them.
        QCoreApplication::setApplicationName(QStringLiteral("PivraStudio"));
    }

    // Runs after each data row as well as each plain test, so a row that leaves a source out does
    // not find it still set by the row before.
    void cleanup()
    {
        QSettings().clear();
        qunsetenv("PIVRA_API_BASE_URL");
        qunsetenv("XDG_CONFIG_DIRS");
    }

    // Each row switches off one more source from the top and leaves the lower ones on, so the
    // expected address also shows which source wins over the rest.
    void eachSourceGivesWayToTheOneAbove_data()
    {
        QTest::addColumn<bool>("option");
        QTest::addColumn<bool>("environment");
        QTest::addColumn<bool>("user");
        QTest::addColumn<bool>("machine");
        QTest::addColumn<bool>("secondMachine");
        QTest::addColumn<QString>("expected");
        QTest::newRow("option first")
            << true << true << true << true << true << "https://option.example/api/v5/";
        QTest::newRow("environment next")
            << false << true << true << true << true << "https://env.example/api/v5/";
        QTest::newRow("user settings above the machine's")
            << false << false << true << true << true << "https://user.example/api/v5/";
        QTest::newRow("machine file below user settings")
            << false << false << false << true << true << "https://machine.example/api/v5/";
        QTest::newRow("a later machine folder fills in")
            << false << false << false << false << true << "https://second.example/api/v5/";
        // Taken from defaults() so that the row holds whatever the built-in address is.
        QTest::newRow("built-in default last") << false << false << false << false << false
                                               << AppSettings::defaults().apiBaseUrl.toString();
    }
    void eachSourceGivesWayToTheOneAbove()
    {
        QFETCH(bool, option);
        QFETCH(bool, environment);
        QFETCH(bool, user);
        QFETCH(bool, machine);
        QFETCH(bool, secondMachine);
        QFETCH(QString, expected);

        QStringList arguments{QStringLiteral("pivra-studio")};
        // Given without a final slash although the row expects one: load() turns /api/v5 into
        // /api/v5/.
        if (option)
            arguments << QStringLiteral("--api-base-url")
                      << QStringLiteral("https://option.example/api/v5");
        if (environment)
            qputenv("PIVRA_API_BASE_URL", "https://env.example/api/v5/");
        if (user)
            QSettings().setValue(QStringLiteral("network/apiBaseUrl"),
                                 QStringLiteral("https://user.example/api/v5/"));
        // Both files are written in every row, and a source that is off gets an empty one. The row
        // for the later folder thus also shows that a file without the key does not end the
        // search.
        const QString first = writeMachineFile(
            QStringLiteral("first"),
            machine ? apiLine(QStringLiteral("https://machine.example/api/v5/")) : QString());
        const QString second = writeMachineFile(
            QStringLiteral("second"),
            secondMachine ? apiLine(QStringLiteral("https://second.example/api/v5/")) : QString());

        // The order of the list is the order of precedence: with both files filled in, the first
        // one's address is used.
        const AppSettings settings = AppSettings::load(arguments, {first, second});
        QCOMPARE(settings.apiBaseUrl, QUrl(expected));
    }

    void machineFileSettingsAreTakenOneByOne()
    {
        // The user overrides one address; the administrator's others still count, a plain
        // http address to a remote host is refused, and a missing file is no error.
        QSettings().setValue(QStringLiteral("network/apiBaseUrl"),
                             QStringLiteral("https://user.example/api/v5/"));
        const QString machine =
            writeMachineFile(QStringLiteral("studio"),
                             QStringLiteral("[network]\n"
                                            "apiBaseUrl=https://machine.example/api/v5/\n"
                                            "gallerySiteUrl=https://gallery.machine.example/g\n"
                                            "probeUrl=http://probe.machine.example/\n"));
        // The missing file comes first, so the test also shows that the search goes on to the next
        // one.
        const AppSettings settings =
            AppSettings::load({QStringLiteral("pivra-studio")},
                              {dir.filePath(QStringLiteral("missing/PivraStudio.conf")), machine});
        QCOMPARE(settings.apiBaseUrl, QUrl(QStringLiteral("https://user.example/api/v5/")));
        // The file says /g and the setting ends as /g/, so the slash is added to this address too.
        QCOMPARE(settings.gallerySiteUrl,
                 QUrl(QStringLiteral("https://gallery.machine.example/g/")));
        // The refused http address leaves the default in place instead of an empty URL.
        QCOMPARE(settings.probeUrl, AppSettings::defaults().probeUrl);
        QCOMPARE(settings.aiRegistrationUrl, AppSettings::defaults().aiRegistrationUrl);
    }

    void machineFilesFollowXdgConfigDirs_data()
    {
        // An empty value stands for a variable that is not set at all.
        QTest::addColumn<QByteArray>("dirs");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("unset") << QByteArray()
                               << QStringList{
                                      QStringLiteral("/etc/xdg/PivraStudio/PivraStudio.conf")};
        // Four entries, two results: relative/xdg and the empty entry between the two colons are
        // dropped, and the final slash of /etc/xdg/ does not double in the path.
        QTest::newRow("in order, relative entries left out")
            << QByteArray("/opt/site/xdg:relative/xdg::/etc/xdg/")
            << QStringList{QStringLiteral("/opt/site/xdg/PivraStudio/PivraStudio.conf"),
                           QStringLiteral("/etc/xdg/PivraStudio/PivraStudio.conf")};
    }
    void machineFilesFollowXdgConfigDirs()
    {
        QFETCH(QByteArray, dirs);
        QFETCH(QStringList, expected);
        if (dirs.isEmpty())
            qunsetenv("XDG_CONFIG_DIRS");
        else
            qputenv("XDG_CONFIG_DIRS", dirs);
        QCOMPARE(AppSettings::machineSettingsFiles(), expected);
    }

    void positionalArgumentsSkipOptionsAndTheirValues_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");
        // The first argument is the program's name and is not counted as a file.
        QTest::newRow("none") << QStringList{QStringLiteral("pivra-studio")} << QStringList();
        QTest::newRow("files around an option with its value")
            << QStringList{QStringLiteral("pivra-studio"), QStringLiteral("a.jpg"),
                           QStringLiteral("--api-base-url"), QStringLiteral("https://x.example/"),
                           QStringLiteral("b.jpg")}
            << QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")};
        // The value is part of the same argument, so c.jpg must not be swallowed as the option's
        // value.
        QTest::newRow("option=value takes no further argument")
            << QStringList{QStringLiteral("pivra-studio"),
                           QStringLiteral("--probe-url=https://p.example/"),
                           QStringLiteral("c.jpg")}
            << QStringList{QStringLiteral("c.jpg")};
        // An unknown flag is dropped alone; d.jpg after it is kept, not taken for its value.
        QTest::newRow("unknown flags are not files")
            << QStringList{QStringLiteral("pivra-studio"), QStringLiteral("--verbose"),
                           QStringLiteral("d.jpg")}
            << QStringList{QStringLiteral("d.jpg")};
        // Past the separator even the known option --probe-url is a file name, and the separator
        // itself is left out.
        QTest::newRow("everything after --")
            << QStringList{QStringLiteral("pivra-studio"), QStringLiteral("--"),
                           QStringLiteral("--odd.jpg"), QStringLiteral("--probe-url")}
            << QStringList{QStringLiteral("--odd.jpg"), QStringLiteral("--probe-url")};
        // With nothing left to skip, the option is dropped and the files before it are kept.
        QTest::newRow("option without its value at the end")
            << QStringList{QStringLiteral("pivra-studio"), QStringLiteral("e.jpg"),
                           QStringLiteral("--gallery-site-url")}
            << QStringList{QStringLiteral("e.jpg")};
    }
    void positionalArgumentsSkipOptionsAndTheirValues()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        QCOMPARE(AppSettings::positionalArguments(arguments), expected);
    }
};

// Settings need no window system, so a QCoreApplication is enough. The .moc include that follows
// supplies the meta-object code for a Q_OBJECT class declared in a source file.
QTEST_GUILESS_MAIN(AppSettingsTest)
#include "AppSettingsTest.moc"
