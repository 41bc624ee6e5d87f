#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace pivra {

// Runs the latest of a burst of calls once: `delay` after the last call, but never later than
// `maxWait` after the first call of the burst.
class DebouncerPlus : public QObject
{
    Q_OBJECT
public:
    explicit DebouncerPlus(std::chrono::milliseconds delay = std::chrono::seconds(5),
                           std::chrono::milliseconds maxWait = std::chrono::seconds(10),
                           QObject *parent = nullptr);

    void call(std::function<void()> action);
    // Drops the pending action without running it.
    void cancel();
    bool isPending() const { return bool(m_pending); }

private:
    void fire();

    QTimer m_delayTimer;
    QTimer m_maxWaitTimer;
    std::function<void()> m_pending;
    bool m_firstCallOfBurst = true;
};

} // namespace pivra
