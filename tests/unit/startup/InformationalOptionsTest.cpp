// pivra-studio --help and --version print and end, as a desktop program's do: no window, no
// display needed, nothing created in the user's home.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class InformationalOptionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void printAndEnd_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("start");
        QTest::newRow("--help") << "--help" << "Usage: pivra-studio [OPTIONS] [FILES...]";
        QTest::newRow("-h") << "-h" << "Usage: pivra-studio [OPTIONS] [FILES...]";
        QTest::newRow("--version") << "--version" << "Pivra Studio ";
    }
    void printAndEnd()
    {
        QFETCH(QString, option);
        QFETCH(QString, start);
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Home, settings and data folders all point into the temporary folder, so a file created
        // in any of them shows up in the listing at the end.
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local")));
        // Without these variables the run cannot borrow the tester's own display, and a preset Qt
        // platform cannot hide that one was needed.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        QProcess app;
        app.setProcessEnvironment(env);
        // PIVRA_STUDIO_BIN must hold the path of the built program before the test starts.
        app.start(qEnvironmentVariable("PIVRA_STUDIO_BIN"), {option});
        QVERIFY(app.waitForFinished(30000));
        // This comes before the exit code, which means nothing after a crash.
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        const QString out = QString::fromUtf8(app.readAllStandardOutput());
        QVERIFY2(out.startsWith(start), qPrintable(out));
        // Hidden entries are listed too, because .config and .local would otherwise go unnoticed.
        QVERIFY(QDir(home.path())
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
    }
};

QTEST_GUILESS_MAIN(InformationalOptionsTest)
#include "InformationalOptionsTest.moc"
