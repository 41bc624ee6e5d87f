#include "app/splash/SplashController.h"

#include "app/auth/AuthController.h"
#include "app/connectivity/ConnectivityController.h"
#include "app/navigation/Navigator.h"
#include "core/Async.h"
#include "core/Logging.h"

#include <QPointer>
#include <QTimer>

namespace pivra {

SplashController::SplashController(std::chrono::milliseconds delay, QObject *parent)
    : QObject(parent)
    , m_delay(delay)
{}

void SplashController::onInit()
{
    m_authController = AuthController::to();
    fireAndForget(decideAfterDelay(), "splash decision");
}

QCoro::Task<> SplashController::decideAfterDelay()
{
    QPointer<SplashController> self(this);
    co_await delay(m_delay);
    if (!self)
        co_return;
    const bool isValid = co_await m_authController->validate();
    if (!self)
        co_return;
    handle(isValid);
}

QCoro::Task<> SplashController::decideAgain()
{
    QPointer<SplashController> self(this);
    const bool isValid = co_await m_authController->validate();
    if (!self)
        co_return;
    handle(isValid);
}

void SplashController::handle(bool isValid)
{
    auto *navigator = Navigator::instance();
    // The user or the connectivity monitor has moved on already.
    if (navigator->currentRoute() != u"/splash")
        return;
    if (isValid) {
        navigator->offNamed(QStringLiteral("/home"));
        return;
    }
    if (ConnectivityController::to()->isConnected()) {
        navigator->offNamed(QStringLiteral("/login"));
        return;
    }
    QPointer<SplashController> self(this);
    // The monitor runs the callback and then goes back to this screen; the decision is taken
    // after that, from the event loop, so it finds the splash screen on top again.
    ConnectivityController::openWithCallback([self] {
        if (!self)
            return;
        QTimer::singleShot(0, self.data(), [self] {
            if (self)
                fireAndForget(self->decideAgain(), "splash decision");
        });
    });
}

} // namespace pivra
