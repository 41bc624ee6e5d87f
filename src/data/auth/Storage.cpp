/*
 * Keeps values in a memory hash and mirrors them to a slower backend whose coroutines may fail or
 * never answer. A save or removal changes the hash before its first suspension, then draws a
 * ticket, so that queued operations reach the backend one after another. Backend calls run under a
 * time limit, and the first failure moves the state out of Persistent for good; from then on saves
 * stop at memory while removals still try. After a co_await a QPointer tells whether the object
 * survived, and members may be touched only if it did.
 */
#include "data/auth/Storage.h"

#include "core/Logging.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QSettings>

#include <exception>
#include <type_traits>

namespace pivra {
namespace {

// Told when an operation of the protected store has ended. Belongs to the waiting coroutine,
// so an operation that never ends strands nothing but itself.
class Gate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void settled();
};

// Shared by settle() and the waiter, because either may finish first. std::optional<void> cannot
// exist, so a void task gets a bool that nobody reads. For a read, T is itself optional: the outer
// one says that the task delivered, the inner one that the entry exists.
template <typename T> struct Outcome
{
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
};

template <typename T>
QCoro::Task<> settle(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome, QPointer<Gate> gate)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            auto value = co_await std::move(task);
            outcome->value.emplace(std::move(value));
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    // Set after a failure too, and before the signal, because the waiter tells an answer from a
    // time-out by this flag alone.
    outcome->done = true;
    if (gate)
        Q_EMIT gate->settled();
}

// Waits for the task at most `timeout`; the outcome says whether it ended and how.
template <typename T>
QCoro::Task<std::shared_ptr<Outcome<T>>> withTimeout(QCoro::Task<T> task,
                                                     std::chrono::milliseconds timeout)
{
    auto outcome = std::make_shared<Outcome<T>>();
    auto gate = std::make_unique<Gate>();
    // QCoro starts a task at once and keeps it running when its Task object is dropped. After a
    // time-out the operation may therefore still complete: its own reference keeps the outcome
    // alive, and the QPointer reads null once the gate is gone.
    settle(std::move(task), outcome, QPointer<Gate>(gate.get()));
    // A task that ended without suspending has already emitted, and waiting for that signal now
    // would cost the whole time-out.
    if (!outcome->done)
        co_await qCoro(gate.get(), &Gate::settled, timeout);
    co_return outcome;
}

// The pointer must not be null, as rethrowing a null one is undefined; callers test outcome->error
// first.
QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

const QString pendingRemovalsKey = QStringLiteral("storage/pending_removals");

} // namespace

// The state is taken from the member because the parameter has been moved from by then. This
// relies on m_backend being declared before m_state.
Storage::Storage(std::unique_ptr<SecureStoreBackend> backend, std::chrono::milliseconds timeout,
                 QObject *parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_timeout(timeout)
    , m_state(m_backend ? State::Persistent : State::MemoryOnly)
{}

// Defined here because the header only forward-declares QSettings, and its unique_ptr needs the
// full type to delete it.
Storage::~Storage() = default;

Storage *Storage::to()
{
    return ServiceRegistry::instance().findOrPut<Storage>([] {
        qCInfo(lcStorage) << "no key-value store was opened; values are kept in memory only";
        return std::make_unique<Storage>();
    });
}

void Storage::giveUp(State state, const QString &reason)
{
    // Only the first failure counts: a removal that fails later keeps the first state and reason.
    // Persistent also implies a backend, so name() can be called below.
    if (m_state != State::Persistent)
        return;
    m_state = state;
    m_reason = reason;
    qCWarning(lcStorage).noquote()
        << "the" << m_backend->name()
        << "cannot be used (" + reason +
               "); values are kept in memory only and will not survive a restart";
}

QCoro::Task<> Storage::load(QStringList keys)
{
    QPointer<Storage> self(this);
    for (const QString &key : keys) {
        // Checked for each key, since a removal finished below or a save running meanwhile may
        // have given the store up.
        if (m_state != State::Persistent)
            co_return;
        if (m_pending.contains(key)) {
            // An earlier removal did not reach the store: its old value is never read, and the
            // removal is finished now (unless the key was written meanwhile).
            if (!m_writtenKeys.contains(key))
                co_await attempt(key, std::nullopt);
            if (!self)
                co_return;
            continue;
        }
        auto outcome = co_await withTimeout(m_backend->read(key), m_timeout);
        if (!self)
            co_return;
        if (!outcome->done) {
            giveUp(State::TimedOut,
                   QStringLiteral("no answer within %1 ms").arg(m_timeout.count()));
            co_return;
        }
        if (outcome->error) {
            giveUp(State::Unavailable, describe(outcome->error));
            co_return;
        }
        if (m_writtenKeys.contains(key))
            continue; // written meanwhile: the newer value stays
        if (outcome->value && *outcome->value)
            m_values.insert(key, **outcome->value);
        else
            m_values.remove(key);
    }
}

std::optional<QString> Storage::getValue(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

QCoro::Task<> Storage::saveValueForce(QString key, std::optional<QString> value)
{
    QList<std::pair<QString, std::optional<QString>>> values;
    values.append({std::move(key), std::move(value)});
    co_await saveValuesForce(std::move(values));
}

QCoro::Task<> Storage::saveValuesForce(QList<std::pair<QString, std::optional<QString>>> values)
{
    // Memory first: the next read sees the new values whatever happens below.
    for (const auto &[key, value] : values) {
        m_writtenKeys.insert(key);
        if (value)
            m_values.insert(key, *value);
        else
            m_values.remove(key);
    }
    // Leaves before drawing a ticket: a number drawn but never ended would block all later ones.
    if (m_state != State::Persistent)
        co_return;

    QPointer<Storage> self(this);
    const quint64 ticket = ++m_lastTicket;
    // With nothing done yet, ticket 1 goes straight on, while ticket 2 waits until m_doneTicket is
    // 1.
    const bool myTurn = co_await waitForTurn(ticket);
    if (!self || !myTurn)
        co_return;
    for (const auto &[key, value] : values) {
        const bool stored = co_await persist(key, value);
        if (!self)
            co_return;
        if (!stored)
            break;
    }
    endTurn();
}

QCoro::Task<bool> Storage::removeValues(QStringList keys)
{
    for (const QString &key : keys) {
        // Marked as written so that a load() still waiting for the old value drops that answer.
        m_writtenKeys.insert(key);
        m_values.remove(key);
    }
    if (!m_backend)
        co_return true;
    // Remembered before trying, so that even a crash half-way leaves the next start knowing.
    for (const QString &key : keys)
        setPending(key, true);

    QPointer<Storage> self(this);
    const quint64 ticket = ++m_lastTicket;
    const bool myTurn = co_await waitForTurn(ticket);
    if (!self || !myTurn)
        co_return false;
    bool removedAll = true;
    bool silent = false;
    for (const QString &key : keys) {
        // Each key is tried, even after one failed; a store that did not answer is not waited
        // for a second time.
        if (silent) {
            removedAll = false;
            continue;
        }
        // Calls attempt() rather than persist(), which would refuse once the state has left
        // Persistent. With three keys where the first fails, the second succeeds and the third
        // times out, all three are tried and the result is false; had the first timed out, the
        // other two would be skipped and stay pending.
        const Attempt result = co_await attempt(key, std::nullopt);
        if (!self)
            co_return false;
        removedAll = removedAll && result == Attempt::Done;
        silent = result == Attempt::TimedOut;
    }
    endTurn();
    if (!removedAll)
        qCWarning(lcStorage).noquote()
            << "the" << m_backend->name()
            << "still holds entries that were removed; they are ignored and removed at the next "
               "start";
    co_return removedAll;
}

QCoro::Task<bool> Storage::waitForTurn(quint64 ticket)
{
    QPointer<Storage> self(this);
    // A finished write wakes all waiters, so each compares the counter again and those not next in
    // line go back to waiting.
    while (m_doneTicket + 1 != ticket) {
        co_await qCoro(this, &Storage::writeFinished);
        if (!self)
            co_return false;
    }
    co_return true;
}

void Storage::endTurn()
{
    // Counted before the signal, because the woken waiters decide by this number.
    ++m_doneTicket;
    Q_EMIT writeFinished();
}

QCoro::Task<bool> Storage::persist(QString key, std::optional<QString> value)
{
    // Looked at again here because an operation ahead in the queue may have given the store up.
    if (m_state != State::Persistent)
        co_return false;
    const Attempt result = co_await attempt(std::move(key), std::move(value));
    co_return result == Attempt::Done;
}

QCoro::Task<Storage::Attempt> Storage::attempt(QString key, std::optional<QString> value)
{
    // Uses m_backend unchecked, so callers must have made sure that there is one.
    QPointer<Storage> self(this);
    auto outcome = co_await withTimeout(m_backend->write(key, value), m_timeout);
    if (!self)
        co_return Attempt::Failed;
    if (!outcome->done) {
        giveUp(State::TimedOut, QStringLiteral("no answer within %1 ms").arg(m_timeout.count()));
        co_return Attempt::TimedOut;
    }
    if (outcome->error) {
        giveUp(State::Unavailable, describe(outcome->error));
        co_return Attempt::Failed;
    }
    // The store now holds what memory holds for this key.
    setPending(key, false);
    co_return Attempt::Done;
}

void Storage::setPendingRemovalsFile(std::unique_ptr<QSettings> settings)
{
    // The settings must not be null, and load() knows of an earlier run's removals only if this
    // was called first.
    m_pendingFile = std::move(settings);
    const QStringList remembered = m_pendingFile->value(pendingRemovalsKey).toStringList();
    for (const QString &key : remembered) {
        if (!m_pending.contains(key))
            m_pending.append(key);
    }
}

QStringList Storage::pendingRemovals() const
{
    return m_pending;
}

void Storage::setPending(const QString &key, bool pending)
{
    if (pending == m_pending.contains(key))
        return;
    if (pending)
        m_pending.append(key);
    else
        m_pending.removeAll(key);
    if (!m_pendingFile)
        return;
    if (m_pending.isEmpty())
        m_pendingFile->remove(pendingRemovalsKey);
    else
        m_pendingFile->setValue(pendingRemovalsKey, m_pending);
    // Written out at once so that the note is on disk before the removal is tried; it also brings
    // status() up to date.
    m_pendingFile->sync();
    if (m_pendingFile->status() != QSettings::NoError)
        qCWarning(lcStorage).noquote()
            << "cannot remember the unfinished removals in" << m_pendingFile->fileName();
}

} // namespace pivra

#include "Storage.moc"
