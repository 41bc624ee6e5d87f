#pragma once

// Waiting for a coroutine from a test. QCoro::waitFor hangs on a task that throws, and
// QVERIFY/QCOMPARE cannot be used inside a coroutine (they return), so tests start the task,
// spin the event loop here, and get the result or the exception back outside.

#include <QCoro/QCoroTask>
#include <QTest>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>

namespace pivra::test {

class TaskTimeout : public std::runtime_error
{
public:
    TaskTimeout()
        : std::runtime_error("the task did not finish in time")
    {
    }
};

namespace detail {
template<typename T>
struct Outcome
{
    bool done = false;
    std::exception_ptr error;
    std::optional<T> value;
};
template<>
struct Outcome<void>
{
    bool done = false;
    std::exception_ptr error;
};

template<typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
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
    outcome->done = true;
}
} // namespace detail

// Runs the event loop until the task ends; returns its value or rethrows its exception.
// Throws TaskTimeout when it has not ended within `timeout`.
template<typename T>
T waitForTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    auto outcome = std::make_shared<detail::Outcome<T>>();
    detail::capture(std::move(task), outcome);
    if (!QTest::qWaitFor([&outcome] { return outcome->done; }, int(timeout.count())))
        throw TaskTimeout();
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

} // namespace pivra::test
