#pragma once

#include "app/auth/AuthController.h"
#include "core/Registry.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace pivra {

// The start-up decision: three seconds after the splash screen opens, the stored sign-in is
// checked, and the user goes on to the home screen, to the sign-in screen, or (without a
// connection, or when the service does not answer) first to the no-connectivity screen, which
// brings the decision back here. Only a refusal of the tokens leads to the sign-in screen,
// which erases them.
class SplashController : public QObject, public Registrable
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the splash route")
public:
    static constexpr std::chrono::milliseconds decisionDelay = std::chrono::seconds(3);

    explicit SplashController(std::chrono::milliseconds delay = decisionDelay,
                              QObject *parent = nullptr);

    void onInit() override;

    // The routing decision for a sign-in check's result.
    void handle(AuthController::SignInCheck check);

private:
    QCoro::Task<> decideAfterDelay();
    QCoro::Task<> decideAgain();

    std::chrono::milliseconds m_delay;
    AuthController *m_authController = nullptr;
};

} // namespace pivra
