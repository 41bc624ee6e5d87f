#pragma once

#include "core/Registry.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace pivra {

enum class DialogAnswer { Positive, Negative, Dismissed };

// The content of an open confirmation dialog, and the way its buttons answer.
class DialogRequest : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened through AppDialogs")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString positiveButtonText READ positiveButtonText CONSTANT)
    Q_PROPERTY(QString negativeButtonText READ negativeButtonText CONSTANT)
    Q_PROPERTY(bool showsNegativeButton READ showsNegativeButton CONSTANT)
    Q_PROPERTY(bool dismissible READ dismissible CONSTANT)

public:
    struct Options
    {
        QString message;
        QString title;
        bool isDismissible = false;
        std::optional<QString> positiveButtonText; // "Ok" when absent
        std::optional<QString> negativeButtonText; // no refusing button when absent or empty
        std::function<void()> onClickPositive;
        std::function<void()> onClickNegative;
    };

    explicit DialogRequest(Options options, QObject *parent = nullptr);

    QString title() const { return m_options.title; }
    QString message() const { return m_options.message; }
    QString positiveButtonText() const { return m_options.positiveButtonText.value_or(QStringLiteral("Ok")); }
    QString negativeButtonText() const { return m_options.negativeButtonText.value_or(QString()); }
    bool showsNegativeButton() const { return !negativeButtonText().isEmpty(); }
    bool dismissible() const { return m_options.isDismissible; }
    bool isAnswered() const { return m_answered; }

    // The buttons: close the dialog first, then run the action.
    Q_INVOKABLE void choosePositive();
    Q_INVOKABLE void chooseNegative();
    // A click outside (only honoured when dismissible) or the window's back action.
    Q_INVOKABLE void dismiss();

    RouteId routeId = NoRoute;

Q_SIGNALS:
    // Carries a DialogAnswer as int, so queued connections need no registered type.
    void finished(int answer);

private:
    friend class AppDialogs;
    void finish(DialogAnswer answer, bool closeRoute);

    Options m_options;
    bool m_answered = false;
};

// The one-field text dialog's state: its text and the error line under it. One per open text
// dialog, registered while it is open and disposed when it closes.
class TextInputDialogController : public QObject, public Registrable
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened through AppDialogs")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString hintText READ hintText CONSTANT)
    Q_PROPERTY(QString positiveButtonText READ positiveButtonText CONSTANT)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    struct Options
    {
        QString title;
        QString hintText;
        QString initialValue;
        std::optional<QString> emptyErrorText; // "Field cannot be empty" when absent
        QString positiveButtonText;
        QString negativeButtonText; // accepted; the cancel button always reads "Cancel"
        std::function<void(const QString &)> onSubmit;
    };

    explicit TextInputDialogController(Options options, QObject *parent = nullptr);

    QString title() const { return m_options.title; }
    QString hintText() const { return m_options.hintText; }
    QString positiveButtonText() const { return m_options.positiveButtonText; }
    QString text() const { return m_text; }
    // A change of the text clears the error line, as the field does while the user types.
    void setText(const QString &text);
    QString errorText() const { return m_errorText; }

    // True, clearing the error, when the field holds at least one character (spaces count).
    bool validateInput(const std::optional<QString> &emptyErrorText);

    // The submit button or Enter: validate; on success run onSubmit, then close.
    Q_INVOKABLE bool submit();
    Q_INVOKABLE void cancel();

    void onClose() override;

    RouteId routeId = NoRoute;

Q_SIGNALS:
    void textChanged();
    void errorTextChanged();
    void closed();

private:
    Options m_options;
    QString m_text;
    QString m_errorText;
    bool m_closed = false;
};

// Confirmation and text dialogs. Each opens as a route of its own on the navigator.
class AppDialogs
{
public:
    static DialogRequest *show(DialogRequest::Options options);
    // The same dialog, awaited: resumes with the button the user pressed (after the action ran).
    static QCoro::Task<DialogAnswer> ask(DialogRequest::Options options);

    static TextInputDialogController *showRenameFileDialog(const QString &currentName,
                                                           std::function<void(const QString &)> onSubmit);
    static TextInputDialogController *showAddFolderDialog(std::function<void(const QString &)> onSubmit);

    static TextInputDialogController *showTextDialog(TextInputDialogController::Options options);
};

} // namespace pivra
