// A whole session — sign in, renew the tokens, change the password, sign out — with every log
// category switched on, then a search for the passwords and every token the session held in
// everything it logged and every file it left in the user's folders. None may appear.

#include "AppAgainstService.h"
#include "app/auth/AuthController.h"
#include "app/auth/LoginController.h"
#include "app/home/HomeController.h"
#include "app/kit/AppDialogs.h"
#include "app/navigation/Navigator.h"
#include "core/Registry.h"
#include "data/auth/TokenStorage.h"
#include "support/TaskWait.h"

#include <QDirIterator>
#include <QLoggingCategory>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

using namespace pivra;

namespace {

// Guards logLines, because Qt calls a message handler on whichever thread logs.
QMutex logLock;
QStringList logLines;
QtMessageHandler previousHandler = nullptr;

// Keeps a copy of the line, then passes it on. The inner block releases the lock before the
// previous handler runs: the mutex is not recursive, so a message logged from inside that handler
// would otherwise deadlock.
void keepEveryLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker lock(&logLock);
        // The category may be null, in which case the line starts with an empty prefix.
        logLines << QString::fromLatin1(context.category ? context.category : "") + u' ' + message;
    }
    previousHandler(type, context, message);
}

} // namespace

class SecretsScanTest : public QObject
{
    Q_OBJECT

    test::ServiceProcess service;
    QTemporaryDir settingsFolder;
    // Becomes null by itself when the dialog request is destroyed, so the test can check it before
    // use.
    QPointer<DialogRequest> lastDialog;

    AuthController *auth() { return AuthController::to(); }
    // The access token comes first and the refresh token second; the renewal check relies on that
    // order by calling first().
    QStringList tokens()
    {
        return {auth()->getAccessToken(), auth()->tokenStorage().getRefreshToken()};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Later rules win: the first turns on debug output for every category, the second turns it
        // off again for Qt's own, such as qt.network. The handler goes in before the service and
        // the program start, so their start-up lines are kept as well.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true\nqt.*.debug=false"));
        previousHandler = qInstallMessageHandler(keepEveryLine);
        QVERIFY2(service.start(), qPrintable(service.errorText()));
        test::startAppAgainst(service, settingsFolder.filePath(QStringLiteral("settings.ini")),
                              []() -> QCoro::Task<ProbeResult> { co_return ProbeResult{true, {}}; });
        // No dialog is drawn here, so the request is taken from the signal's properties and the
        // test answers it directly.
        connect(Navigator::instance(), &Navigator::dialogOpened, this,
                [this](quint64, const QUrl &, const QVariantMap &properties, int) {
                    lastDialog =
                        properties.value(QStringLiteral("request")).value<DialogRequest *>();
                });
    }

    // The handler is put back last: messages logged while the registry is torn down are still
    // kept, and none reaches the static list later, when the process is ending.
    void cleanupTestCase()
    {
        ServiceRegistry::instance().clear();
        qInstallMessageHandler(previousHandler);
    }

    void aWholeSessionLeavesNoSecretBehind()
    {
        const QString password = service.demoPassword();
        const QString newPassword = QStringLiteral("n3w-Secret-%1").arg(QDateTime::currentMSecsSinceEpoch());
        // Grows after each step that can replace the tokens, because the controller hands out only
        // the current pair and an earlier one could not be asked for afterwards.
        QStringList secrets{password, newPassword};

        Navigator::instance()->offAllNamed(QStringLiteral("/login"));
        auto *login = ServiceRegistry::instance().find<LoginController>();
        login->setEmail(service.demoEmail());
        login->setPassword(password);
        login->login();
        // Runs the event loop until the route matches or the time limit passes; the sign-in
        // finishes asynchronously.
        QTRY_COMPARE(Navigator::instance()->routeNames(), QStringList{"/home"});
        secrets << tokens();

        QVERIFY(test::waitForTask(auth()->refreshTokens()));
        QVERIFY(!secrets.contains(tokens().first())); // renewed
        secrets << tokens();

        HomeController *home = HomeController::to();
        QVERIFY(home);
        const auto changed = test::waitForTask(home->changePassword(password, newPassword));
        QVERIFY(changed && changed->result);
        secrets << tokens();

        // Logging out first asks for confirmation; the session ends only once the positive answer
        // is given.
        home->logOut();
        QVERIFY(lastDialog);
        lastDialog->choosePositive();
        QTRY_COMPARE(Navigator::instance()->routeNames(), QStringList{"/login"});
        QVERIFY(auth()->getAccessToken().isEmpty());
        // Every string contains the empty string, so a single empty token in the list would make
        // each search below fail.
        secrets.removeAll(QString());
        secrets.removeDuplicates();
        // Three snapshots of two tokens plus two passwords give at most 8 entries; 6 remain if the
        // password change left the pair as it was.
        QVERIFY(secrets.size() >= 6); // two passwords, two pairs of tokens at least

        // Everything the session logged.
        QStringList lines;
        {
            // Works on a copy, so the lock is not held during the search and lines logged
            // meanwhile do not change the list being walked.
            QMutexLocker lock(&logLock);
            lines = logLines;
        }
        // The log was on: the sign-in, the renewal and the password change were written, masked.
        const QString logged = lines.join(u'\n');
        // Without these matches an empty log would pass the search that follows.
        for (const char *masked : {R"("password":"********")", R"("refresh":"********")",
                                   R"("new_password":"********")"})
            QVERIFY2(logged.contains(QLatin1String(masked)), masked);
        for (const QString &line : std::as_const(lines)) {
            for (const QString &secret : std::as_const(secrets))
                QVERIFY2(!line.contains(secret), qPrintable(QStringLiteral("logged: ") + line.left(200)));
        }

        // Every file in the user's folders (this test's own home) and the settings written.
        QStringList roots{QDir::homePath(), settingsFolder.path()};
        int filesRead = 0;
        for (const QString &root : std::as_const(roots)) {
            QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                // A file that cannot be opened is skipped and not counted in filesRead.
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray content = file.readAll();
                ++filesRead;
                // The content is compared as raw bytes, so each secret is converted to UTF-8
                // first.
                for (const QString &secret : std::as_const(secrets))
                    QVERIFY2(!content.contains(secret.toUtf8()), qPrintable(file.fileName()));
            }
        }
        qInfo("searched %lld log lines and %d files for %lld secrets", qlonglong(lines.size()), filesRead,
              qlonglong(secrets.size()));
        // With no file read, the search above would have passed without checking anything.
        QVERIFY(filesRead > 0);
    }
};

QTEST_MAIN(SecretsScanTest)
#include "SecretsScanTest.moc"
