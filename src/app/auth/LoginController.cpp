/*
 * Carries one sign-in attempt from the form to the home screen. The setters fill m_request, and
 * login() starts signIn() without waiting for it. signIn() checks the fields, puts up the overlay,
 * sends a copy of the request and takes the overlay down before it shows the outcome. Success
 * hands the tokens to AuthController and moves to the home screen; a refusal or a lost connection
 * gives a warning and leaves the form as it was.
 */
#include "app/auth/LoginController.h"

#include "app/auth/AuthController.h"
#include "app/kit/Notifier.h"
#include "app/navigation/Navigator.h"
#include "core/Async.h"
#include "core/Validators.h"
#include "data/auth/ApiAuthRepository.h"

#include <QPointer>

namespace pivra {

LoginController::LoginController(QObject *parent)
    : QObject(parent)
{}

void LoginController::onInit()
{
    // onInit() cannot wait, so the removal from the protected store finishes on its own.
    fireAndForget(AuthController::to()->forgetTokens(), "clearing the tokens");
}

void LoginController::setEmail(const QString &email)
{
    // Without this test, a two-way binding between field and property could keep signalling an
    // unchanged value.
    if (m_request.email == email)
        return;
    m_request.email = email;
    Q_EMIT emailChanged();
}

void LoginController::setPassword(const QString &password)
{
    if (m_request.password == password)
        return;
    m_request.password = password;
    Q_EMIT passwordChanged();
}

QString LoginController::checkEmail(const QString &value) const
{
    // The validator gives no value for acceptable text; that becomes "", which validateForm()
    // takes as a pass.
    return Validators::validateEmail(value).value_or(QString());
}

QString LoginController::checkPassword(const QString &value) const
{
    return Validators::validatePassword(value).value_or(QString());
}

bool LoginController::validateForm()
{
    // Both checks run before the result is formed, so two bad fields show their errors together.
    m_emailError = checkEmail(m_request.email);
    m_passwordError = checkPassword(m_request.password);
    Q_EMIT fieldErrorsChanged();
    return m_emailError.isEmpty() && m_passwordError.isEmpty();
}

void LoginController::login()
{
    fireAndForget(signIn(), "sign-in");
}

QCoro::Task<> LoginController::signIn()
{
    if (!validateForm())
        co_return;
    // Held in a local, so the overlay can be taken down even if this controller is gone after the
    // wait.
    Notifier *notifier = Notifier::instance();
    notifier->showOverlay(QStringLiteral("Please wait..."));

    QPointer<LoginController> self(this);
    // Edits made to the fields during the wait do not alter the attempt being sent.
    const LoginRequest request = m_request;
    ApiResponse<LoginResponse> response;
    try {
        response = co_await ApiAuthRepository::to()->login(request);
    } catch (const TransportError &failure) {
        // No answer at all (no connection, time-out): the form stays usable.
        notifier->dismissOverlay();
        const auto converted = ApiResponse<LoginResponse>::fromException(failure);
        notifier->showWarning(converted.error ? converted.error->message()
                                              : QStringLiteral("Something went wrong"));
        co_return;
    }
    notifier->dismissOverlay();
    // If the controller was destroyed meanwhile, its answer neither navigates nor warns.
    if (!self)
        co_return;

    if (response.success && response.data) {
        const LoginResponse &answer = *response.data;
        // Readable at once; the home screen's first requests already carry the new token.
        fireAndForget(
            AuthController::to()->saveCredentials(answer.access, answer.refresh, answer.user),
            "saving the tokens");
        // Leaving may take this controller down with its screen, so the coroutine ends at once and
        // touches no member.
        Navigator::instance()->offAllNamed(QStringLiteral("/home"));
        co_return;
    }
    const QString message = response.message.value_or(QString());
    // A missing message and an empty one both lead to the general text.
    notifier->showWarning(message.isEmpty() ? QStringLiteral("Something went wrong") : message);
}

void LoginController::toggleObscure()
{
    m_obscurePassword = !m_obscurePassword;
    Q_EMIT obscurePasswordChanged();
}

void LoginController::goToForgotPassword()
{
    Navigator::instance()->toNamed(QStringLiteral("/forgot-password"));
}

} // namespace pivra
