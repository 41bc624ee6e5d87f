#pragma once

#include "core/UserNotifier.h"

#include <QColor>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace pivra {

// What the notices and the busy overlay show right now. The root window draws it; tests read it.
// Registered in the service registry as the program's UserNotifier.
class Notifier : public QObject, public UserNotifier
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool noticeVisible READ noticeVisible NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeTitle READ noticeTitle NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeMessage READ noticeMessage NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeKind READ noticeKind NOTIFY noticeChanged)
    Q_PROPERTY(QColor noticeColor READ noticeColor NOTIFY noticeChanged)
    Q_PROPERTY(int noticeSerial READ noticeSerial NOTIFY noticeChanged)
    Q_PROPERTY(bool noticeLasting READ noticeLasting NOTIFY noticeChanged)

    Q_PROPERTY(bool snackbarVisible READ snackbarVisible NOTIFY snackbarChanged)
    Q_PROPERTY(QString snackbarTitle READ snackbarTitle NOTIFY snackbarChanged)
    Q_PROPERTY(QString snackbarMessage READ snackbarMessage NOTIFY snackbarChanged)
    Q_PROPERTY(int snackbarSerial READ snackbarSerial NOTIFY snackbarChanged)

    Q_PROPERTY(bool overlayVisible READ overlayVisible NOTIFY overlayChanged)
    Q_PROPERTY(QString overlayStatus READ overlayStatus NOTIFY overlayChanged)

public:
    // How long each notice stays; injectable so tests need not wait.
    struct Durations
    {
        int noticeMs = 4000;
        int snackbarMs = 4000; // 1 s sliding in, then 3 s on screen
    };

    // No default constructor on purpose: QML would build its own instance with it instead of
    // asking create() for the registered one.
    explicit Notifier(Durations durations, QObject *parent = nullptr);

    // The registered instance (throws when none is registered).
    static Notifier *instance();
    static Notifier *create(QQmlEngine *, QJSEngine *);

    static QColor colorOf(Kind kind);
    static QString nameOf(Kind kind);

    void showNotice(const QString &title, const QString &message, Kind kind) override;
    void showLastingNotice(const QString &title, const QString &message, Kind kind) override;
    void showSnackbar(const QString &message, const QString &title = {}) override;
    void closeSnackbar() override;
    void showOverlay(const QString &status) override;
    void dismissOverlay() override;

    // For QML: the kind by name ("success", "failure", "warning").
    Q_INVOKABLE void show(const QString &title, const QString &message, const QString &kind);
    Q_INVOKABLE void hideNotice();
    Q_INVOKABLE void showPlain(const QString &message, const QString &title = {}) { showSnackbar(message, title); }
    Q_INVOKABLE void closePlain() { closeSnackbar(); }

    bool noticeVisible() const { return m_noticeVisible; }
    QString noticeTitle() const { return m_noticeTitle; }
    QString noticeMessage() const { return m_noticeMessage; }
    QString noticeKind() const { return nameOf(m_noticeKind); }
    QColor noticeColor() const { return colorOf(m_noticeKind); }
    int noticeSerial() const { return m_noticeSerial; }
    bool noticeLasting() const { return m_noticeLasting; }

    bool snackbarVisible() const { return m_snackbarVisible; }
    QString snackbarTitle() const { return m_snackbarTitle; }
    QString snackbarMessage() const { return m_snackbarMessage; }
    int snackbarSerial() const { return m_snackbarSerial; }

    bool overlayVisible() const { return m_overlayVisible; }
    QString overlayStatus() const { return m_overlayStatus; }

Q_SIGNALS:
    void noticeChanged();
    void snackbarChanged();
    void overlayChanged();

private:
    QTimer m_noticeTimer;
    QTimer m_snackbarTimer;

    bool m_noticeVisible = false;
    QString m_noticeTitle;
    QString m_noticeMessage;
    Kind m_noticeKind = Kind::Success;
    int m_noticeSerial = 0;
    bool m_noticeLasting = false;

    bool m_snackbarVisible = false;
    QString m_snackbarTitle;
    QString m_snackbarMessage;
    int m_snackbarSerial = 0;

    bool m_overlayVisible = false;
    QString m_overlayStatus;
};

} // namespace pivra
