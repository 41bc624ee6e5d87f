/*
 * Holds the state of three kinds of message, notice, snackbar and busy overlay, and tells QML when
 * it changes. Each show call stores the new content, marks it visible and emits the changed signal
 * of its group. Single-shot timers take ordinary notices and snackbars down again, while lasting
 * notices and the overlay stay until something hides or replaces them. Other code reaches the one
 * registered object through instance(), so it has to be registered first.
 */
#include "app/kit/Notifier.h"

#include "core/Registry.h"

#include <QJSEngine>

namespace pivra {

Notifier::Notifier(Durations durations, QObject *parent)
    : QObject(parent)
{
    // Starting a running timer restarts it, so a replacement message gets its full time again.
    m_noticeTimer.setSingleShot(true);
    m_noticeTimer.setInterval(durations.noticeMs);
    m_snackbarTimer.setSingleShot(true);
    m_snackbarTimer.setInterval(durations.snackbarMs);
    connect(&m_noticeTimer, &QTimer::timeout, this, &Notifier::hideNotice);
    connect(&m_snackbarTimer, &QTimer::timeout, this, [this] { closeSnackbar(); });
}

Notifier *Notifier::instance()
{
    // The cast holds only while the registered UserNotifier is a Notifier.
    return static_cast<Notifier *>(ServiceRegistry::instance().find<UserNotifier>());
}

Notifier *Notifier::create(QQmlEngine *, QJSEngine *)
{
    Notifier *notifier = instance();
    // Without this the QML engine would own the registered object and delete it with itself.
    QJSEngine::setObjectOwnership(notifier, QJSEngine::CppOwnership);
    return notifier;
}

QColor Notifier::colorOf(Kind kind)
{
    switch (kind) {
    case Kind::Success:
        return QColor::fromRgba(0xFF2D6A4F);
    case Kind::Failure:
        return QColor::fromRgba(0xFFC72C41);
    case Kind::Warning:
        return QColor::fromRgba(0xFFFCA652);
    }
    return {};
}

QString Notifier::nameOf(Kind kind)
{
    switch (kind) {
    case Kind::Success:
        return QStringLiteral("success");
    case Kind::Failure:
        return QStringLiteral("failure");
    case Kind::Warning:
        return QStringLiteral("warning");
    }
    return {};
}

void Notifier::showNotice(const QString &title, const QString &message, Kind kind)
{
    // The new notice replaces the one on screen.
    m_noticeTitle = title;
    m_noticeMessage = message;
    m_noticeKind = kind;
    m_noticeVisible = true;
    m_noticeLasting = false;
    // Tells a repeat of an identical notice from the one already showing.
    ++m_noticeSerial;
    m_noticeTimer.start();
    Q_EMIT noticeChanged();
}

void Notifier::showLastingNotice(const QString &title, const QString &message, Kind kind)
{
    m_noticeTitle = title;
    m_noticeMessage = message;
    m_noticeKind = kind;
    m_noticeVisible = true;
    m_noticeLasting = true;
    ++m_noticeSerial;
    // An earlier notice's timer may still run and would hide this one.
    m_noticeTimer.stop();
    Q_EMIT noticeChanged();
}

void Notifier::show(const QString &title, const QString &message, const QString &kind)
{
    // Unknown names, such as "info", count as success.
    Kind parsed = Kind::Success;
    if (kind == u"failure")
        parsed = Kind::Failure;
    else if (kind == u"warning")
        parsed = Kind::Warning;
    showNotice(title, message, parsed);
}

void Notifier::hideNotice()
{
    m_noticeTimer.stop();
    if (!m_noticeVisible)
        return;
    m_noticeVisible = false;
    Q_EMIT noticeChanged();
}

void Notifier::showSnackbar(const QString &message, const QString &title)
{
    // Listeners see the old snackbar hidden before the new one shows.
    closeSnackbar();
    m_snackbarTitle = title;
    m_snackbarMessage = message;
    m_snackbarVisible = true;
    ++m_snackbarSerial;
    m_snackbarTimer.start();
    Q_EMIT snackbarChanged();
}

void Notifier::closeSnackbar()
{
    m_snackbarTimer.stop();
    if (!m_snackbarVisible)
        return;
    m_snackbarVisible = false;
    Q_EMIT snackbarChanged();
}

void Notifier::showOverlay(const QString &status)
{
    m_overlayStatus = status;
    m_overlayVisible = true;
    Q_EMIT overlayChanged();
}

void Notifier::dismissOverlay()
{
    if (!m_overlayVisible)
        return;
    m_overlayVisible = false;
    Q_EMIT overlayChanged();
}

} // namespace pivra
