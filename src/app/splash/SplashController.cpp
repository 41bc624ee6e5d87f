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
    co_await decideAgain();
}

QCoro::Task<> SplashController::decideAgain()
{
    QPointer<SplashController> self(this);
    const auto check = co_await m_authController->checkSignIn();
    if (!self)
        co_return;
    handle(check);
}

void SplashController::handle(AuthController::SignInCheck check)
{
    using Check = AuthController::SignInCheck;
    auto *navigator = Navigator::instance();
    // The user or the connectivity monitor has moved on already.
    if (navigator->currentRoute() != u"/splash")
        return;
    if (check == Check::Valid) {
        navigator->offNamed(QStringLiteral("/home"));
        return;
    }
    auto *connectivity = ConnectivityController::to();
    if (check == Check::Rejected && connectivity->isConnected()) {
        navigator->offNamed(QStringLiteral("/login"));
        return;
    }
    // Stored tokens that could not be checked are kept: the sign-in screen would erase them.
    if (check == Check::Unreachable)
        connectivity->reportServiceUnreachable();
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
