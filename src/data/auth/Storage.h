#pragma once

#include "core/Error.h"
#include "core/Registry.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class QSettings;

namespace pivra {

// The protected store behind Storage failed to answer (missing, locked, refused).
class StorageUnavailable : public Error
{
public:
    using Error::Error;
};

// Where Storage keeps its values between runs: the platform's protected credential store.
class SecureStoreBackend
{
public:
    virtual ~SecureStoreBackend() = default;
    // For log lines ("keychain").
    virtual QString name() const = 0;
    // The stored text, or nothing when the entry does not exist. Throws StorageUnavailable.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Stores the text, or removes the entry when there is none. Throws StorageUnavailable.
    virtual QCoro::Task<> write(QString key, std::optional<QString> value) = 0;
};

// The application's key-value store. Values live in memory, so a write is visible to the very
// next read; the protected store behind keeps them across runs. When that store is missing,
// locked or does not answer in time, the program goes on with the memory alone (the user signs
// in again at the next start) and says why in the log. Values never go to a plain file.
//
// A removal is never given up: it is tried on the protected store even after the store failed,
// and a removal that still does not reach it is remembered (by key name, in a settings file) so
// that the next start never reads the old value and removes it first.
class Storage : public QObject, public Service
{
    Q_OBJECT
public:
    enum class State
    {
        MemoryOnly,  // built without a protected store
        Persistent,  // the protected store answers
        Unavailable, // the protected store reported a failure
        TimedOut,    // the protected store did not answer in time
    };
    Q_ENUM(State)

    static constexpr std::chrono::milliseconds defaultTimeout = std::chrono::seconds(5);

    explicit Storage(std::unique_ptr<SecureStoreBackend> backend = nullptr,
                     std::chrono::milliseconds timeout = defaultTimeout, QObject *parent = nullptr);
    ~Storage() override;

    // The registered store; a memory-only one is registered when none is (tests, tools).
    static Storage *to();

    // Reads the given keys from the protected store into memory, first finishing the removals an
    // earlier run left unfinished (those keys read as absent). Never throws and never waits
    // longer than the time-out per key; the first failure switches to memory only.
    QCoro::Task<> load(QStringList keys);

    std::optional<QString> getValue(const QString &key) const;

    // Writes the value (or, with none, clears the entry). Visible to getValue at once; the
    // returned task ends when the protected store has it (or has given up).
    QCoro::Task<> saveValueForce(QString key, std::optional<QString> value);
    // Several values: all visible at once, then stored one after another in this order.
    QCoro::Task<> saveValuesForce(QList<std::pair<QString, std::optional<QString>>> values);
    // Removes the entries from memory at once, then from the protected store, trying it again
    // even when it failed earlier and going on past a key that fails. True when the protected
    // store no longer holds any of them (always true without one). Removals that did not reach
    // it are finished by the next load().
    QCoro::Task<bool> removeValues(QStringList keys);

    // Where unfinished removals are remembered between runs (key names only). Without it they
    // are remembered for this run only.
    void setPendingRemovalsFile(std::unique_ptr<QSettings> settings);
    QStringList pendingRemovals() const;

    State state() const { return m_state; }
    bool isPersistent() const { return m_state == State::Persistent; }
    // Why the values are kept in memory only (empty while persistent).
    QString unavailableReason() const { return m_reason; }

Q_SIGNALS:
    void writeFinished();

private:
    enum class Attempt
    {
        Done,
        Failed,
        TimedOut,
    };
    // Runs one operation of the protected store within the time-out, whatever its state; a
    // failure of a store in use gives it up.
    QCoro::Task<Attempt> attempt(QString key, std::optional<QString> value);
    // The same, only while the store is in use; false when it is (or just became) unusable.
    QCoro::Task<bool> persist(QString key, std::optional<QString> value);
    void giveUp(State state, const QString &reason);
    // Writes to the protected store run one at a time, in the order they were asked for.
    QCoro::Task<bool> waitForTurn(quint64 ticket);
    void endTurn();
    void setPending(const QString &key, bool pending);

    std::unique_ptr<SecureStoreBackend> m_backend;
    std::chrono::milliseconds m_timeout;
    State m_state;
    QString m_reason;
    QHash<QString, QString> m_values;
    QSet<QString> m_writtenKeys; // written since start: a late load must not undo them
    std::unique_ptr<QSettings> m_pendingFile;
    QStringList m_pending; // removals that have not reached the protected store
    // Writes reach the protected store in the order they were made.
    quint64 m_lastTicket = 0;
    quint64 m_doneTicket = 0;
};

} // namespace pivra
