/*
 * Collapses a burst of calls into one with two single-shot timers. Each call() replaces the
 * pending action and restarts the short timer, while the long one starts only with the first call,
 * so steady calling cannot postpone the action for ever. Whichever timer ends first leads to
 * fire(), which closes the burst.
 */
#include "core/DebouncerPlus.h"

namespace pivra {

DebouncerPlus::DebouncerPlus(std::chrono::milliseconds delay, std::chrono::milliseconds maxWait,
                             QObject *parent)
    : QObject(parent)
{
    // Precise: a coarse timer may fire up to 5 % early, which would cut a burst short.
    m_delayTimer.setTimerType(Qt::PreciseTimer);
    m_maxWaitTimer.setTimerType(Qt::PreciseTimer);
    m_delayTimer.setSingleShot(true);
    m_delayTimer.setInterval(delay);
    m_maxWaitTimer.setSingleShot(true);
    m_maxWaitTimer.setInterval(maxWait);
    connect(&m_delayTimer, &QTimer::timeout, this, &DebouncerPlus::fire);
    connect(&m_maxWaitTimer, &QTimer::timeout, this, &DebouncerPlus::fire);
}

void DebouncerPlus::call(std::function<void()> action)
{
    m_pending = std::move(action);
    m_delayTimer.start();
    if (m_firstCallOfBurst) {
        m_firstCallOfBurst = false;
        m_maxWaitTimer.start();
    }
}

void DebouncerPlus::cancel()
{
    m_pending = nullptr;
    m_delayTimer.stop();
    m_maxWaitTimer.stop();
    m_firstCallOfBurst = true;
}

void DebouncerPlus::fire()
{
    // All state is reset before the action runs, so an action that itself uses call() opens a new
    // burst.
    auto action = std::move(m_pending);
    m_pending = nullptr;
    m_delayTimer.stop();
    m_maxWaitTimer.stop();
    m_firstCallOfBurst = true;
    if (action)
        action();
}

} // namespace pivra
