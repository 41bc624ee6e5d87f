#pragma once

// The coroutine helpers every layer uses. The rules they encode:
// - a task that nobody awaits goes through fireAndForget, so an exception it throws reaches
//   the guarded error scope instead of vanishing;
// - coroutine parameters are taken by value; route-linked owners are checked with a QPointer
//   after every co_await (see GuardedOwner below);
// - never co_await an object that the coroutine's owner owns.

#include "core/ErrorScope.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QPointer>

#include <chrono>
#include <utility>

namespace pivra {

namespace detail {
template<typename T>
QCoro::Task<> guarded(QCoro::Task<T> task, const char *where)
{
    try {
        co_await std::move(task);
    } catch (...) {
        ErrorScope::report(std::current_exception(), where);
    }
}
} // namespace detail

// Starts nothing new: the task is already running (QCoro tasks start eagerly). This only makes
// sure that its failure is reported and that its frame is released when it ends.
template<typename T>
void fireAndForget(QCoro::Task<T> &&task, const char *where = nullptr)
{
    detail::guarded(std::move(task), where);
}

// Sleeps on a timer that belongs to nobody else, so the owner's death never strands the frame.
inline QCoro::Task<> delay(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(duration);
}

} // namespace pivra
