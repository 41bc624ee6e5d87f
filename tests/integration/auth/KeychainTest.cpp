/*
 * Saves a pair of tokens through one store, then opens a second store under the same service name
 * to see what comes back, clears the tokens there and opens a third to see them gone. What is
 * expected depends on the session bus: with a Secret Service the pair must return, without one it
 * lives only in the store that saved it. The stores share just the service name, so whatever one
 * reads from another has gone through the keychain.
 */
#include "data/auth/KeychainBackend.h"
#include "data/auth/Storage.h"
#include "data/auth/TokenStorage.h"
#include "support/TaskWait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

using namespace pivra;
using namespace std::chrono_literals;

namespace {

// True when a Secret Service answers on the session bus (as in scripts/test).
bool secretServiceAvailable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // A service that is not running yet but can be activated counts too, because the bus starts it
    // on the first call. A failed list request yields an empty list, so the answer is then false.
    return bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")) ||
           bus.interface()->activatableServiceNames().value().contains(
               QStringLiteral("org.freedesktop.secrets"));
}

// The files of this user's configuration and data folders that contain `text`.
QStringList plainFilesContaining(const QByteArray &text)
{
    QStringList hits;
    for (const auto location :
         {QStandardPaths::GenericConfigLocation, QStandardPaths::GenericDataLocation}) {
        const QString root = QStandardPaths::writableLocation(location);
        // Names starting with a dot are left out of a directory walk unless Hidden is given.
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QStringLiteral("/keyrings/")))
                continue; // the keyring's own encrypted files
            QFile file(path);
            // The size is tested before the file is opened, so one of 4194304 bytes or more is not
            // read into memory.
            if (file.size() < 4 * 1024 * 1024 && file.open(QIODevice::ReadOnly) &&
                file.readAll().contains(text))
                hits << path;
        }
    }
    return hits;
}

} // namespace

class KeychainTest : public QObject
{
    Q_OBJECT

    // A service name of its own, so the test never touches the program's entries.
    const QString serviceName =
        QStringLiteral("PivraStudioTest-") + QUuid::createUuid().toString(QUuid::Id128);

    // Waits for the load before handing the store out, since the token getters called on it return
    // at once and cannot wait themselves. The 20 s limit is well above the store's own 3 s
    // time-out.
    std::unique_ptr<Storage> openStore()
    {
        auto storage =
            std::make_unique<Storage>(std::make_unique<KeychainBackend>(serviceName), 3s);
        test::waitForTask(storage->load(TokenStorage::keys()), 20s);
        return storage;
    }

private Q_SLOTS:
    void tokensSurviveInTheKeychainOrStayInMemory()
    {
        const bool expectKeychain = secretServiceAvailable();
        qInfo() << (expectKeychain ? "Secret Service present: checking the keychain"
                                   : "no Secret Service: checking the memory-only fallback");
        // Fresh random values each run, so the file search cannot match what an earlier run left.
        const QString access = QStringLiteral("acc-") + QUuid::createUuid().toString(QUuid::Id128);
        const QString refresh = QStringLiteral("ref-") + QUuid::createUuid().toString(QUuid::Id128);

        {
            // The block destroys this store before the next one opens; its in-memory copy cannot
            // help the second.
            auto storage = openStore();
            TokenStorage tokens(storage.get());
            test::waitForTask(tokens.saveTokens(access, refresh), 20s);
            // Readable at once whatever the keychain did.
            QCOMPARE(tokens.getAccessToken(), access);
            QCOMPARE(tokens.getRefreshToken(), refresh);
            QCOMPARE(storage->isPersistent(), expectKeychain);
            if (!expectKeychain)
                QVERIFY(!storage->unavailableReason().isEmpty());
        }
        {
            // What a second start of the program sees.
            auto storage = openStore();
            TokenStorage tokens(storage.get());
            QCOMPARE(tokens.getAccessToken(), expectKeychain ? access : QString());
            QCOMPARE(tokens.getRefreshToken(), expectKeychain ? refresh : QString());
            QCOMPARE(tokens.lastRefresh().has_value(), expectKeychain);
            test::waitForTask(tokens.clearTokens(), 20s);
        }
        {
            // Without a keychain this is empty anyway; with one it shows that clearTokens removed
            // the stored entry.
            auto storage = openStore();
            QCOMPARE(TokenStorage(storage.get()).getAccessToken(), QString());
            QCOMPARE(storage->isPersistent(), expectKeychain);
        }
        // Never a plain file, with or without the keychain.
        QCOMPARE(plainFilesContaining(access.toUtf8()), QStringList());
    }
};

QTEST_GUILESS_MAIN(KeychainTest)
#include "KeychainTest.moc"
