/*
 * Opens dialogs as Navigator routes and brings the user's answer back to the caller. A button
 * dialog is backed by a DialogRequest, which accepts one answer, runs the matching callback, emits
 * finished and deletes itself; ask() turns that into an awaitable result. A text dialog is backed
 * by a controller registered under its route, which checks the text, hands it to onSubmit and
 * closes the route. Both close by route id, so the id must be stored while the dialog is being
 * opened.
 */
#include "app/kit/AppDialogs.h"

#include "app/navigation/Navigator.h"
#include "core/Async.h"

#include <QCoro/QCoroSignal>

namespace pivra {
namespace {

const QUrl kDialogComponent(QStringLiteral("qrc:/Pivra/DialogWidget.qml"));
const QUrl kTextDialogComponent(QStringLiteral("qrc:/Pivra/TextInputDialogWidget.qml"));

// Requests are children of the navigator, so they do not depend on the lifetime of the screen that
// asked.
QObject *requestOwner()
{
    return Navigator::instance();
}

} // namespace

// ---- DialogRequest

DialogRequest::DialogRequest(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // A dialog removed by navigation (the stack was cleared) answers "dismissed".
    connect(Navigator::instance(), &Navigator::dialogClosed, this, [this](quint64 id) {
        // The signal reports other dialogs too, hence the id check. The route is already gone at
        // this point, so finish must not close it again.
        if (id == routeId)
            finish(DialogAnswer::Dismissed, false);
    });
}

void DialogRequest::choosePositive()
{
    finish(DialogAnswer::Positive, true);
}

void DialogRequest::chooseNegative()
{
    finish(DialogAnswer::Negative, true);
}

void DialogRequest::dismiss()
{
    finish(DialogAnswer::Dismissed, true);
}

// The single exit for buttons, dismissal and navigation: the first answer wins and later ones are
// ignored.
void DialogRequest::finish(DialogAnswer answer, bool closeRoute)
{
    if (m_answered)
        return;
    // Set before closing, because closeDialog can lead to dialogClosed, which re-enters here as
    // Dismissed and would otherwise replace the real answer.
    m_answered = true;
    if (closeRoute)
        Navigator::instance()->closeDialog(routeId);
    // A throwing callback is reported and goes no further, so finished is still emitted and a
    // coroutine waiting in ask() resumes. Dismissed runs neither callback.
    try {
        if (answer == DialogAnswer::Positive && m_options.onClickPositive)
            m_options.onClickPositive();
        else if (answer == DialogAnswer::Negative && m_options.onClickNegative)
            m_options.onClickNegative();
    } catch (...) {
        ErrorScope::report(std::current_exception(), "dialog action");
    }
    Q_EMIT finished(int(answer));
    // Queued behind the answer, so an awaiting coroutine (resumed by a queued call) gets it
    // before the request goes.
    QMetaObject::invokeMethod(this, &QObject::deleteLater, Qt::QueuedConnection);
}

// ---- TextInputDialogController

TextInputDialogController::TextInputDialogController(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_text(m_options.initialValue)
{
}

void TextInputDialogController::setText(const QString &text)
{
    // Stopping on equal text keeps a field bound both ways from triggering itself again, and keeps
    // the error visible until the text really changes.
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    // The error was about the text of the last submit; it shows again on the next one.
    if (!m_errorText.isEmpty()) {
        m_errorText.clear();
        Q_EMIT errorTextChanged();
    }
}

// Only a text of length zero fails; spaces count as input. Without a text of its own the dialog
// shows "Field cannot be empty", and the signal goes out only when the message differs from the
// one shown.
bool TextInputDialogController::validateInput(const std::optional<QString> &emptyErrorText)
{
    const QString error = m_text.isEmpty()
                              ? emptyErrorText.value_or(QStringLiteral("Field cannot be empty"))
                              : QString();
    if (error != m_errorText) {
        m_errorText = error;
        Q_EMIT errorTextChanged();
    }
    return error.isEmpty();
}

bool TextInputDialogController::submit()
{
    if (m_closed || !validateInput(m_options.emptyErrorText))
        return false;
    // Everything needed later is copied first: onSubmit may navigate away and so destroy this
    // controller, after which no member may be touched.
    const QString submitted = m_text;
    auto onSubmit = m_options.onSubmit;
    const RouteId route = routeId;
    try {
        if (onSubmit)
            onSubmit(submitted);
    } catch (...) {
        ErrorScope::report(std::current_exception(), "text dialog action");
    }
    Navigator::instance()->closeDialog(route); // disposes this controller
    // True means the text was accepted and the dialog told to close, even when onSubmit threw.
    return true;
}

// Closes without calling onSubmit.
void TextInputDialogController::cancel()
{
    Navigator::instance()->closeDialog(routeId);
}

void TextInputDialogController::onClose()
{
    // From here on submit() returns false, so a late click cannot send the text again.
    m_closed = true;
    Q_EMIT closed();
}

// ---- AppDialogs

DialogRequest *AppDialogs::show(DialogRequest::Options options)
{
    auto *request = new DialogRequest(std::move(options), requestOwner());
    Navigator::instance()->openDialog(QStringLiteral("/dialog"), kDialogComponent,
                                      [request](RouteId route) {
                                          // The id has to be in place before the dialog can
                                          // answer: finish closes by it, and the dialogClosed
                                          // handler compares against it.
                                          request->routeId = route;
                                          return QVariantMap{{QStringLiteral("request"),
                                                              QVariant::fromValue(request)}};
                                      });
    // The request deletes itself once answered, so callers must not keep this pointer past
    // finished.
    return request;
}

QCoro::Task<DialogAnswer> AppDialogs::ask(DialogRequest::Options options)
{
    DialogRequest *request = show(std::move(options));
    // The request always emits finished before it goes (navigation that removes the dialog
    // answers "dismissed"), so this await always resumes.
    const auto answer = co_await qCoro(request, &DialogRequest::finished, std::chrono::milliseconds(-1));
    // The wait yields an optional; should it end without a value, that counts as a dismissal.
    co_return answer ? DialogAnswer(*answer) : DialogAnswer::Dismissed;
}

TextInputDialogController *AppDialogs::showTextDialog(TextInputDialogController::Options options)
{
    // The controller registers while the dialog's route is current, so it is linked to the
    // dialog and goes when the dialog closes.
    TextInputDialogController *controller = nullptr;
    // The function captures locals by reference, so it must run before openDialog returns, and
    // only once, since it moves the options out. If it is not run, the result is null.
    Navigator::instance()->openDialog(
        QStringLiteral("/text-dialog"), kTextDialogComponent,
        [&controller, &options](RouteId route) {
            // The route number serves as the tag, which keeps the controllers of several open text
            // dialogs apart.
            controller = ServiceRegistry::instance().put<TextInputDialogController>(
                std::make_unique<TextInputDialogController>(std::move(options)),
                QString::number(route));
            controller->routeId = route;
            return QVariantMap{{QStringLiteral("controller"), QVariant::fromValue(controller)}};
        });
    return controller;
}

TextInputDialogController *AppDialogs::showRenameFileDialog(const QString &currentName,
                                                            std::function<void(const QString &)> onSubmit)
{
    // The field starts with the current name, so submitting it untouched passes that same name to
    // onSubmit. A cleared field gets the general message from validateInput.
    return showTextDialog({.title = QStringLiteral("Rename File"),
                           .hintText = QStringLiteral("New File Name"),
                           .initialValue = currentName,
                           .emptyErrorText = std::nullopt,
                           .positiveButtonText = QStringLiteral("Rename"),
                           .negativeButtonText = QStringLiteral("Cancel"),
                           .onSubmit = std::move(onSubmit)});
}

TextInputDialogController *AppDialogs::showAddFolderDialog(std::function<void(const QString &)> onSubmit)
{
    // The field starts empty, so pressing "Create" at once shows the folder message and leaves the
    // dialog open.
    return showTextDialog({.title = QStringLiteral("Add New Folder"),
                           .hintText = QStringLiteral("Folder Name"),
                           .initialValue = QString(),
                           .emptyErrorText = QStringLiteral("Folder name cannot be empty"),
                           .positiveButtonText = QStringLiteral("Create"),
                           .negativeButtonText = QStringLiteral("Cancel"),
                           .onSubmit = std::move(onSubmit)});
}

} // namespace pivra
