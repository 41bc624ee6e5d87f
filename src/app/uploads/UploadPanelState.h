#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace pivra {

class GalleryUploadService;

// What the floating upload progress panel shows, read from the upload service (which is
// created later, by the first gallery visit, and followed from then on). The window draws it
// above every screen; tests read it.
class UploadPanelState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool hasProgress READ hasProgress NOTIFY changed)
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(int current READ current NOTIFY changed)
    Q_PROPERTY(int total READ total NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    // "<status> (<current>/<total>)"
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    // "8.4 MB/s · about 3 min left" once a few files have gone; empty before.
    Q_PROPERTY(QString paceLine READ paceLine NOTIFY changed)
    // The run got no answer and counts down to its next try.
    Q_PROPERTY(bool waitingForConnection READ waitingForConnection NOTIFY changed)

public:
    // The process-wide instance (never deleted).
    static UploadPanelState *instance();
    static UploadPanelState *create(QQmlEngine *, QJSEngine *);

    bool shown() const;
    bool hasProgress() const;
    QString fileName() const;
    QString status() const;
    int current() const;
    int total() const;
    double progress() const;
    QString statusLine() const;

    bool waitingForConnection() const;
    QString paceLine() const;

    // The panel's close button: pauses the run after the file in hand.
    Q_INVOKABLE void cancel();
    // "Try now" while the run waits for the connection.
    Q_INVOKABLE void tryNow();

Q_SIGNALS:
    void changed();

private:
    // No public default constructor: QML must take the instance from create().
    UploadPanelState();
    void follow(GalleryUploadService *service);

    QPointer<GalleryUploadService> m_service;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace pivra
