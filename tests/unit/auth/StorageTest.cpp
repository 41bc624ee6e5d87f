/*
 * Checks that sign-in data stays usable in memory whatever the protected store beneath it does.
 * Reads are answered from memory at once, while loads, writes and removals are tasks that finish
 * when the fake store has answered, been given up or failed. TokenStorage keeps its tokens and
 * time stamp in a Storage through three keys. Storage owns the fake, so tests that inspect or
 * change it later keep a raw pointer taken before the move. Removals are also noted in a settings
 * file, which lets a later start finish one that failed.
 */
#include "data/auth/Storage.h"
#include "data/auth/TokenStorage.h"
#include "support/FakeSecureStore.h"
#include "support/TaskWait.h"

#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace pivra;
using namespace std::chrono_literals;

using FakeBackend = test::FakeSecureStore;

namespace {

// The sign-in a protected store holds from an earlier run.
QHash<QString, QString> savedSignIn()
{
    // These are the three keys that clearTokens() removes, so a complete sign-out leaves a store
    // filled from here empty.
    return {{QStringLiteral("key_access_token"), QStringLiteral("old-a")},
            {QStringLiteral("key_refresh_token"), QStringLiteral("old-r")},
            {QStringLiteral("key_last_refresh"), QStringLiteral("2025-01-01T10:00:00.000")}};
}

} // namespace

class StorageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aWriteIsVisibleToTheNextReadAtOnce()
    {
        auto backend = std::make_unique<FakeBackend>();
        // Taken before the move, because the unique_ptr is empty afterwards. It is valid as long
        // as storage lives.
        FakeBackend *store = backend.get();
        Storage storage(std::move(backend));
        // The task starts running at the call and is not awaited yet: memory must already hold v1
        // on the next line while the store does not.
        auto write = storage.saveValueForce(QStringLiteral("k"), QStringLiteral("v1"));
        QCOMPARE(storage.getValue(QStringLiteral("k")),
                 std::optional<QString>(QStringLiteral("v1")));
        QVERIFY(!store->values.contains(QStringLiteral("k"))); // not stored yet
        test::waitForTask(std::move(write));
        QCOMPARE(store->values.value(QStringLiteral("k")), QStringLiteral("v1"));

        // Saving nullopt is a removal. It follows the same order as a write: gone from memory
        // first, from the store once the task is done.
        auto clear = storage.saveValueForce(QStringLiteral("k"), std::nullopt);
        QVERIFY(!storage.getValue(QStringLiteral("k")));
        test::waitForTask(std::move(clear));
        QVERIFY(!store->values.contains(QStringLiteral("k")));
        QVERIFY(storage.isPersistent());
    }

    void loadReadsWhatWasStored()
    {
        auto backend = std::make_unique<FakeBackend>();
        backend->values.insert(QStringLiteral("key_access_token"), QStringLiteral("A"));
        Storage storage(std::move(backend));
        // The stored value becomes readable through load(), which is given the list of keys to
        // fetch.
        test::waitForTask(storage.load(TokenStorage::keys()));
        QVERIFY(storage.isPersistent());
        TokenStorage tokens(&storage);
        QCOMPARE(tokens.getAccessToken(), QStringLiteral("A"));
        // Only one of the three keys was stored. A missing one reads as an empty string and does
        // not count as a failure of the store, which stays persistent.
        QCOMPARE(tokens.getRefreshToken(), QString());
    }

    void aStoreThatNeverAnswersIsGivenUpAndMemoryCarriesOn()
    {
        auto backend = std::make_unique<FakeBackend>();
        backend->mode = FakeBackend::Mode::Hang;
        FakeBackend *store = backend.get();
        // The limit of 150 ms is far below the 5 s the test allows for the load, so the load can
        // end in time only by giving the store up.
        Storage storage(std::move(backend), 150ms);
        test::waitForTask(storage.load(TokenStorage::keys()), 5s);
        QCOMPARE(storage.state(), Storage::State::TimedOut);
        QVERIFY(!storage.unavailableReason().isEmpty());
        QCOMPARE(store->log, QStringList{QStringLiteral(
                                 "read key_access_token")}); // no more waiting after the first

        TokenStorage tokens(&storage);
        // The save has to complete from memory alone; waiting for the silent store would leave the
        // tokens unsaved or the task hanging.
        test::waitForTask(tokens.saveTokens(QStringLiteral("a1"), QStringLiteral("r1")), 1s);
        QCOMPARE(tokens.getAccessToken(), QStringLiteral("a1"));
        QCOMPARE(tokens.getRefreshToken(), QStringLiteral("r1"));
        QCOMPARE(store->log.size(), 1); // the silent store was not asked again

        // The late answer, long after the store was given up, changes nothing.
        Q_EMIT store->never.happened();
        QTRY_VERIFY(store->log.size() == 1 && storage.state() == Storage::State::TimedOut);
        QTest::qWait(100); // lets the abandoned operation end
        QCOMPARE(tokens.getAccessToken(), QStringLiteral("a1"));
    }

    void aStoreThatFailsIsGivenUpWithItsReason()
    {
        auto backend = std::make_unique<FakeBackend>();
        backend->mode = FakeBackend::Mode::Fail;
        Storage storage(std::move(backend));
        // The first failed write is enough to give the store up. The task still ends normally and
        // the value stays readable from memory.
        test::waitForTask(storage.saveValueForce(QStringLiteral("k"), QStringLiteral("v")));
        QCOMPARE(storage.state(), Storage::State::Unavailable);
        // The text comes from the store's own error, so the reason shown keeps the cause.
        QVERIFY(storage.unavailableReason().contains(QStringLiteral("the store is locked")));
        QCOMPARE(storage.getValue(QStringLiteral("k")),
                 std::optional<QString>(QStringLiteral("v")));
    }

    void writesReachTheStoreInTheOrderTheyWereMade()
    {
        auto backend = std::make_unique<FakeBackend>();
        FakeBackend *store = backend.get();
        Storage storage(std::move(backend));
        TokenStorage tokens(&storage);
        // A sign-in and a sign-out in quick succession, neither awaited before the next starts.
        auto save = tokens.saveTokens(QStringLiteral("a1"), QStringLiteral("r1"));
        // The clear starts while the first save is still under way, and the second save while both
        // are. Run side by side, a slow removal could finish last and wipe the newer tokens.
        auto clear = tokens.clearTokens();
        auto saveAgain = tokens.saveTokens(QStringLiteral("a2"), QStringLiteral("r2"));
        test::waitForTask(std::move(save));
        test::waitForTask(std::move(clear));
        test::waitForTask(std::move(saveAgain));

        QStringList keysInOrder;
        // Cuts the values off the log lines, leaving the operation and the key: "write k=v"
        // becomes "write k", while "remove k" has no equals sign and stays whole.
        for (const QString &line : std::as_const(store->log))
            keysInOrder << line.section(u' ', 0, 0) + u' ' +
                               line.section(u' ', 1).section(u'=', 0, 0);
        const QStringList expected{
            "write key_access_token",  "write key_refresh_token",  "write key_last_refresh",
            "remove key_access_token", "remove key_refresh_token", "remove key_last_refresh",
            "write key_access_token",  "write key_refresh_token",  "write key_last_refresh"};
        // The three operations on each token set stay together: three writes, three removals,
        // three writes, with none interleaved.
        QCOMPARE(keysInOrder, expected);
        QCOMPARE(store->values.value(QStringLiteral("key_access_token")), QStringLiteral("a2"));
        QCOMPARE(tokens.getAccessToken(), QStringLiteral("a2"));
    }

    void aLateLoadDoesNotUndoANewerWrite()
    {
        auto backend = std::make_unique<FakeBackend>();
        backend->values.insert(QStringLiteral("key_access_token"), QStringLiteral("old"));
        // The pause delays the store's answers, so the load is still waiting when the write below
        // is made.
        backend->pause = 100ms;
        Storage storage(std::move(backend));
        auto load = storage.load(TokenStorage::keys());
        auto write =
            storage.saveValueForce(QStringLiteral("key_access_token"), QStringLiteral("new"));
        test::waitForTask(std::move(load));
        test::waitForTask(std::move(write));
        // If the load put its answer into memory unconditionally, "old" would replace the newer
        // value here.
        QCOMPARE(storage.getValue(QStringLiteral("key_access_token")),
                 std::optional<QString>(QStringLiteral("new")));
    }

    void aRemovalTriesTheStoreAgainAfterItFailed()
    {
        auto backend = std::make_unique<FakeBackend>();
        FakeBackend *store = backend.get();
        store->values = savedSignIn();
        Storage storage(std::move(backend));
        test::waitForTask(storage.load(TokenStorage::keys()));
        TokenStorage tokens(&storage);
        QCOMPARE(tokens.getAccessToken(), QStringLiteral("old-a"));

        // The store fails once during the run and is given up...
        store->mode = FakeBackend::Mode::Fail;
        // The save fails in the store and moves the state to Unavailable, but the new tokens are
        // kept in memory. The store itself still holds the old sign-in.
        test::waitForTask(tokens.saveTokens(QStringLiteral("a2"), QStringLiteral("r2")));
        QCOMPARE(storage.state(), Storage::State::Unavailable);

        // ...but signing out still reaches it once it answers again.
        store->mode = FakeBackend::Mode::Answer;
        // Unlike a write, a removal is sent to a store that was given up. Otherwise the old tokens
        // would stay there and return at the next start. True means that the store confirmed the
        // removal.
        QVERIFY(test::waitForTask(tokens.clearTokens()));
        QCOMPARE(tokens.getAccessToken(), QString());
        QVERIFY2(store->values.isEmpty(), qPrintable(store->values.keys().join(u',')));
        QVERIFY(storage.pendingRemovals().isEmpty());
    }

    void aRemovalThatFailsIsFinishedAtTheNextStart()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString settingsFile = folder.filePath(QStringLiteral("settings.ini"));
        // Plays one start of the program: a new Storage over a new fake holding what the last run
        // left. Only the held values and the settings file pass from one start to the next. The
        // file is set before the caller loads, since the load has to know which removals are
        // outstanding.
        auto openStore = [&](QHash<QString, QString> held, FakeBackend::Mode mode) {
            auto backend = std::make_unique<FakeBackend>();
            backend->values = std::move(held);
            backend->mode = mode;
            FakeBackend *store = backend.get();
            auto storage = std::make_unique<Storage>(std::move(backend));
            storage->setPendingRemovalsFile(
                std::make_unique<QSettings>(settingsFile, QSettings::IniFormat));
            return std::pair{std::move(storage), store};
        };

        QHash<QString, QString> held;
        {
            auto [storage, store] = openStore(savedSignIn(), FakeBackend::Mode::Answer);
            test::waitForTask(storage->load(TokenStorage::keys()));
            TokenStorage tokens(storage.get());
            QCOMPARE(tokens.getAccessToken(), QStringLiteral("old-a"));
            // Only the access token cannot be removed: the rest goes all the same.
            store->failingKeys = {QStringLiteral("key_access_token")};
            // False reports that something is left in the store, although memory is already
            // cleared and the other two keys are gone.
            QVERIFY(!test::waitForTask(tokens.clearTokens()));
            QCOMPARE(tokens.getAccessToken(), QString());
            QCOMPARE(store->values.keys(), QStringList{QStringLiteral("key_access_token")});
            QCOMPARE(storage->pendingRemovals(), QStringList{QStringLiteral("key_access_token")});
            // Copied out before the block ends, because the fake is destroyed together with its
            // Storage.
            held = store->values;
        }
        {
            // The next start, with the store still failing: the old token is not read.
            auto [storage, store] = openStore(held, FakeBackend::Mode::Fail);
            test::waitForTask(storage->load(TokenStorage::keys()));
            QCOMPARE(TokenStorage(storage.get()).getAccessToken(), QString());
            // A failed retry keeps the note, so the removal is tried again at the start after this
            // one.
            QCOMPARE(storage->pendingRemovals(), QStringList{QStringLiteral("key_access_token")});
        }
        {
            // The start after that, with the store answering: the removal is finished first.
            auto [storage, store] = openStore(held, FakeBackend::Mode::Answer);
            test::waitForTask(storage->load(TokenStorage::keys()));
            QCOMPARE(TokenStorage(storage.get()).getAccessToken(), QString());
            QVERIFY(store->values.isEmpty());
            // A key marked for removal is removed and not read, so the old token never gets back
            // into memory.
            QVERIFY(!store->log.contains(QStringLiteral("read key_access_token")));
            QVERIFY(storage->isPersistent());
            QVERIFY(storage->pendingRemovals().isEmpty());
        }
        // Opened anew after the storages are gone. The entry itself must have disappeared, not
        // just have become an empty list.
        QVERIFY(!QSettings(settingsFile, QSettings::IniFormat)
                     .contains(QStringLiteral("storage/pending_removals")));
    }

    void aRemovalIsRememberedBeforeTheStoreIsAsked()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString settingsFile = folder.filePath(QStringLiteral("settings.ini"));
        auto backend = std::make_unique<FakeBackend>();
        FakeBackend *store = backend.get();
        Storage storage(std::move(backend));
        storage.setPendingRemovalsFile(
            std::make_unique<QSettings>(settingsFile, QSettings::IniFormat));
        TokenStorage tokens(&storage);
        // With the store hanging, the clear stops at its first store call, so the checks below see
        // the state at exactly that moment.
        store->mode = FakeBackend::Mode::Hang;
        auto clear = tokens.clearTokens(); // remembered before the store is asked
        QCOMPARE(storage.pendingRemovals(), TokenStorage::keys());
        // A second QSettings on the same file sees all three keys, although no removal has been
        // answered. Should the program end here, the next start would still know what to remove.
        QCOMPARE(QSettings(settingsFile, QSettings::IniFormat)
                     .value(QStringLiteral("storage/pending_removals"))
                     .toStringList(),
                 TokenStorage::keys());
        // The mode changes before the signal: the signal wakes the operation that is waiting, and
        // the removals after it must then find a store that answers.
        store->mode = FakeBackend::Mode::Answer;
        Q_EMIT store->never.happened();
        QVERIFY(test::waitForTask(std::move(clear)));
        QVERIFY(storage.pendingRemovals().isEmpty());
    }

    void tokensAndTheirTimeStamp()
    {
        Storage storage; // memory only
        QCOMPARE(storage.state(), Storage::State::MemoryOnly);
        TokenStorage tokens(&storage);
        QCOMPARE(tokens.getAccessToken(), QString());
        // One millisecond of slack, since the stamp keeps time only to the millisecond.
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
        test::waitForTask(tokens.saveTokens(QStringLiteral("acc"), QStringLiteral("ref")));
        QCOMPARE(tokens.getAccessToken(), QStringLiteral("acc"));
        QCOMPARE(tokens.getRefreshToken(), QStringLiteral("ref"));
        const QString stamp = *storage.getValue(QStringLiteral("key_last_refresh"));
        // Matches a stamp such as 2025-01-01T10:00:00.000: exactly three decimals and no zone at
        // the end, so a trailing Z would fail.
        QVERIFY2(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}$)"))
                     .match(stamp)
                     .hasMatch(),
                 qPrintable(stamp));
        QVERIFY(tokens.lastRefresh() && *tokens.lastRefresh() >= before);

        test::waitForTask(tokens.clearTokens());
        QCOMPARE(tokens.getAccessToken(), QString());
        QCOMPARE(tokens.getRefreshToken(), QString());
        // The time stamp goes with the tokens; left behind, it would describe a sign-in that no
        // longer exists.
        QVERIFY(!storage.getValue(QStringLiteral("key_last_refresh")));
    }
};

QTEST_GUILESS_MAIN(StorageTest)
#include "StorageTest.moc"
