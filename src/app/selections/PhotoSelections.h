#pragma once

#include "services/transfers/TransferProgress.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;
class QJSEngine;

namespace pivra {

class FileDownloadService;
class ManageGalleryController;
class ManageProjectController;
class PhotoCopyService;
class PhotoSelectionController;

// What a floating transfer panel shows, read from the copy or the download service once that
// exists (both are created on first use). The window draws it above every screen.
class TransferPanelState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("one per transfer service, from PhotoSelections")

    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool hasProgress READ hasProgress NOTIFY changed)
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    // "(<current>/<total>)"
    Q_PROPERTY(QString countLine READ countLine NOTIFY changed)

public:
    using QObject::QObject;

    void follow(PhotoCopyService *service);
    void follow(FileDownloadService *service);

    bool shown() const;
    bool hasProgress() const;
    QString fileName() const { return progressOrEmpty().fileName(); }
    double progress() const { return progressOrEmpty().progress(); }
    QString countLine() const;

    // The panel's close button.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();

private:
    TransferProgress progressOrEmpty() const;

    QPointer<QObject> m_service;
    std::function<bool()> m_shown;
    std::function<std::optional<TransferProgress>()> m_progress;
    std::function<void()> m_cancel;
};

// The photo selections' reach into C++ for the screens: the section's controller of a gallery,
// the project workspace the gallery was opened from, and the two transfer panels.
class PhotoSelections : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(pivra::TransferPanelState *copyPanel READ copyPanel CONSTANT)
    Q_PROPERTY(pivra::TransferPanelState *downloadPanel READ downloadPanel CONSTANT)

public:
    // The process-wide instance (never deleted).
    static PhotoSelections *instance();
    static PhotoSelections *create(QQmlEngine *, QJSEngine *);

    // Registers the folder prompts and the copy and download services, each built on first use.
    static void registerServices();

    // The gallery's selection controller: created, and loading, when first asked for while the
    // gallery screen is current, so it goes with that screen.
    Q_INVOKABLE pivra::PhotoSelectionController *controllerFor(ManageGalleryController *gallery);
    // The open project's workspace (its share links), or null when there is none.
    Q_INVOKABLE pivra::ManageProjectController *projectWorkspace() const;

    TransferPanelState *copyPanel() const { return m_copyPanel; }
    TransferPanelState *downloadPanel() const { return m_downloadPanel; }

private:
    PhotoSelections();

    TransferPanelState *m_copyPanel;
    TransferPanelState *m_downloadPanel;
};

} // namespace pivra
