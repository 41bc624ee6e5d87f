#pragma once

// A protected store for tests of the key-value store: it answers after a pause, never answers,
// or fails, and records what reached it.

#include "core/Async.h"
#include "data/auth/Storage.h"

#include <QCoro/QCoroSignal>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <chrono>

namespace pivra::test {

// Something that never happens unless a test says so: an operation awaiting it hangs.
class Never : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void happened();
};

class FakeSecureStore : public SecureStoreBackend
{
public:
    enum class Mode
    {
        Answer,
        Hang,
        Fail
    };

    Mode mode = Mode::Answer;
    std::chrono::milliseconds pause = std::chrono::milliseconds(20);
    QHash<QString, QString> values;
    QStringList failingKeys; // operations on these keys fail whatever the mode
    QStringList log;         // "write key=value", "remove key", "read key"
    Never never;

    QString name() const override { return QStringLiteral("fake store"); }

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        log << QStringLiteral("read ") + key;
        co_await behave(key);
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }

    QCoro::Task<> write(QString key, std::optional<QString> value) override
    {
        co_await behave(key);
        // Recorded when it takes effect, so the order is the order the store saw.
        log << (value ? QStringLiteral("write %1=%2").arg(key, *value)
                      : QStringLiteral("remove ") + key);
        if (value)
            values.insert(key, *value);
        else
            values.remove(key);
    }

private:
    QCoro::Task<> behave(QString key)
    {
        const Mode now = mode; // the mode when the operation began
        if (now == Mode::Hang)
            co_await qCoro(&never, &Never::happened);
        co_await delay(pause);
        if (now == Mode::Fail || failingKeys.contains(key))
            throw StorageUnavailable(QStringLiteral("the store is locked"));
    }
};

} // namespace pivra::test
