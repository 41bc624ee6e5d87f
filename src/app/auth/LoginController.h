#pragma once

#include "core/Registry.h"
#include "data/auth/LoginRequest.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pivra {

// The sign-in form: its values, the field checks, the request and where it leads.
class LoginController : public QObject, public Registrable
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the sign-in route")
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool obscurePassword READ obscurePassword NOTIFY obscurePasswordChanged)
    // The errors shown under the fields after "Login" was pressed ("" when none).
    Q_PROPERTY(QString emailError READ emailError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY fieldErrorsChanged)

public:
    explicit LoginController(QObject *parent = nullptr);

    // Arriving at the sign-in screen signs the user out: the stored tokens go.
    void onInit() override;

    QString email() const { return m_request.email; }
    void setEmail(const QString &email);
    QString password() const { return m_request.password; }
    void setPassword(const QString &password);
    bool obscurePassword() const { return m_obscurePassword; }
    QString emailError() const { return m_emailError; }
    QString passwordError() const { return m_passwordError; }

    // The field checks, for the fields' own re-checks while the user corrects them.
    Q_INVOKABLE QString checkEmail(const QString &value) const;
    Q_INVOKABLE QString checkPassword(const QString &value) const;

    // Runs the field checks; true when both fields are acceptable.
    bool validateForm();

    // "Login": every press starts a new attempt.
    Q_INVOKABLE void login();
    QCoro::Task<> signIn();
    Q_INVOKABLE void toggleObscure();
    Q_INVOKABLE void goToForgotPassword();

Q_SIGNALS:
    void emailChanged();
    void passwordChanged();
    void obscurePasswordChanged();
    void fieldErrorsChanged();

private:
    LoginRequest m_request;
    bool m_obscurePassword = true;
    QString m_emailError;
    QString m_passwordError;
};

// The forgot-password screen's controller: nothing to hold, nothing to do yet.
class ForgotPasswordController : public QObject, public Registrable
{
    Q_OBJECT
public:
    using QObject::QObject;
};

} // namespace pivra
