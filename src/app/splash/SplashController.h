#pragma once

#include "core/Registry.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace pivra {

class AuthController;

// The start-up decision: three seconds after the splash screen opens, the stored sign-in is
// checked, and the user goes on to the home screen, to the sign-in screen, or (without a
// connection) first to the no-connectivity screen, which brings the decision back here.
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
    void handle(bool isValid);

private:
    QCoro::Task<> decideAfterDelay();
    QCoro::Task<> decideAgain();

    std::chrono::milliseconds m_delay;
    AuthController *m_authController = nullptr;
};

} // namespace pivra
