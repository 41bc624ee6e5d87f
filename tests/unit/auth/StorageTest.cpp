#include "data/auth/Storage.h"
#include "core/Async.h"
#include "data/auth/TokenStorage.h"
#include "support/TaskWait.h"

#include <QCoro/QCoroSignal>
#include <QRegularExpression>
#include <QTest>

using namespace pivra;
using namespace std::chrono_literals;

namespace {

// Something that never happens: a backend operation awaiting it never ends.
class Never : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void happened();
};

// A protected store that answers after a pause, never answers, or fails.
class FakeBackend : public SecureStoreBackend
{
public:
    enum class Mode
    {
        Answer,
        Hang,
        Fail
    };

    Mode mode = Mode::Answer;
    std::chrono::milliseconds pause = 20ms;
    QHash<QString, QString> values;
    QStringList log; // "write key=value", "remove key", "read key"
    Never never;

    QString name() const override { return QStringLiteral("fake store"); }

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        log << QStringLiteral("read ") + key;
        co_await behave();
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }

    QCoro::Task<> write(QString key, std::optional<QString> value) override
    {
        co_await behave();
        // Recorded when it takes effect, so the order is the order the store saw.
        log << (value ? QStringLiteral("write %1=%2").arg(key, *value)
                      : QStringLiteral("remove ") + key);
        if (value)
            values.insert(key, *value);
        else
            values.remove(key);
    }

private:
    QCoro::Task<> behave()
    {
        if (mode == Mode::Hang)
            co_await qCoro(&never, &Never::happened);
        co_await delay(pause);
        if (mode == Mode::Fail)
            throw StorageUnavailable(QStringLiteral("the store is locked"));
    }
};

} // namespace

class StorageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aWriteIsVisibleToTheNextReadAtOnce()
    {
        auto backend = std::make_unique<FakeBackend>();
        FakeBackend *store = backend.get();
        Storage storage(std::move(backend));
        auto write = storage.saveValueForce(QStringLiteral("k"), QStringLiteral("v1"));
        QCOMPARE(storage.getValue(QStringLiteral("k")),
                 std::optional<QString>(QStringLiteral("v1")));
        QVERIFY(!store->values.contains(QStringLiteral("k"))); // not stored yet
        test::waitForTask(std::move(write));
        QCOMPARE(store->values.value(QStringLiteral("k")), QStringLiteral("v1"));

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
        test::waitForTask(storage.load(TokenStorage::keys()));
        QVERIFY(storage.isPersistent());
        TokenStorage tokens(&storage);
        QCOMPARE(tokens.getAccessToken(), QStringLiteral("A"));
        QCOMPARE(tokens.getRefreshToken(), QString());
    }

    void aStoreThatNeverAnswersIsGivenUpAndMemoryCarriesOn()
    {
        auto backend = std::make_unique<FakeBackend>();
        backend->mode = FakeBackend::Mode::Hang;
        FakeBackend *store = backend.get();
        Storage storage(std::move(backend), 150ms);
        test::waitForTask(storage.load(TokenStorage::keys()), 5s);
        QCOMPARE(storage.state(), Storage::State::TimedOut);
        QVERIFY(!storage.unavailableReason().isEmpty());
        QCOMPARE(store->log, QStringList{QStringLiteral(
                                 "read key_access_token")}); // no more waiting after the first

        TokenStorage tokens(&storage);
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
        test::waitForTask(storage.saveValueForce(QStringLiteral("k"), QStringLiteral("v")));
        QCOMPARE(storage.state(), Storage::State::Unavailable);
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
        auto clear = tokens.clearTokens();
        auto saveAgain = tokens.saveTokens(QStringLiteral("a2"), QStringLiteral("r2"));
        test::waitForTask(std::move(save));
        test::waitForTask(std::move(clear));
        test::waitForTask(std::move(saveAgain));

        QStringList keysInOrder;
        for (const QString &line : std::as_const(store->log))
            keysInOrder << line.section(u' ', 0, 0) + u' ' +
                               line.section(u' ', 1).section(u'=', 0, 0);
        const QStringList expected{
            "write key_access_token",  "write key_refresh_token",  "write key_last_refresh",
            "remove key_access_token", "remove key_refresh_token", "remove key_last_refresh",
            "write key_access_token",  "write key_refresh_token",  "write key_last_refresh"};
        QCOMPARE(keysInOrder, expected);
        QCOMPARE(store->values.value(QStringLiteral("key_access_token")), QStringLiteral("a2"));
        QCOMPARE(tokens.getAccessToken(), QStringLiteral("a2"));
    }

    void aLateLoadDoesNotUndoANewerWrite()
    {
        auto backend = std::make_unique<FakeBackend>();
        backend->values.insert(QStringLiteral("key_access_token"), QStringLiteral("old"));
        backend->pause = 100ms;
        Storage storage(std::move(backend));
        auto load = storage.load(TokenStorage::keys());
        auto write =
            storage.saveValueForce(QStringLiteral("key_access_token"), QStringLiteral("new"));
        test::waitForTask(std::move(load));
        test::waitForTask(std::move(write));
        QCOMPARE(storage.getValue(QStringLiteral("key_access_token")),
                 std::optional<QString>(QStringLiteral("new")));
    }

    void tokensAndTheirTimeStamp()
    {
        Storage storage; // memory only
        QCOMPARE(storage.state(), Storage::State::MemoryOnly);
        TokenStorage tokens(&storage);
        QCOMPARE(tokens.getAccessToken(), QString());
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
        test::waitForTask(tokens.saveTokens(QStringLiteral("acc"), QStringLiteral("ref")));
        QCOMPARE(tokens.getAccessToken(), QStringLiteral("acc"));
        QCOMPARE(tokens.getRefreshToken(), QStringLiteral("ref"));
        const QString stamp = *storage.getValue(QStringLiteral("key_last_refresh"));
        QVERIFY2(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}$)"))
                     .match(stamp)
                     .hasMatch(),
                 qPrintable(stamp));
        QVERIFY(tokens.lastRefresh() && *tokens.lastRefresh() >= before);

        test::waitForTask(tokens.clearTokens());
        QCOMPARE(tokens.getAccessToken(), QString());
        QCOMPARE(tokens.getRefreshToken(), QString());
        QVERIFY(!storage.getValue(QStringLiteral("key_last_refresh")));
    }
};

QTEST_GUILESS_MAIN(StorageTest)
#include "StorageTest.moc"
