#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace pivra {

class FolderWatchService;
class UserNotifier;

// The folder watch of the gallery on screen, for its uploads section: which folder, how many
// files were sent and how many wait, whether the folder is away, and what happened to single
// files. Starting asks for the folder with the platform's picker.
class GalleryFolderWatch : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the gallery screen's controller")
    // A watch can be started here (the gallery and the watch service exist).
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(bool watching READ watching NOTIFY changed)
    Q_PROPERTY(QString folder READ folder NOTIFY changed)
    Q_PROPERTY(bool recursive READ recursive NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(int sent READ sent NOTIFY changed)
    Q_PROPERTY(int waiting READ waiting NOTIFY changed)
    Q_PROPERTY(QStringList lines READ lines NOTIFY changed)

public:
    static constexpr const char *pickerTitle = "Watch a folder";

    // `downscale` answers the gallery's current down-scale choice when a watch starts.
    GalleryFolderWatch(QString galleryId, FolderWatchService *service, UserNotifier *notifier,
                       std::function<bool()> downscale, QObject *parent = nullptr);

    bool available() const { return m_service && !m_galleryId.isEmpty(); }
    bool watching() const;
    QString folder() const;
    bool recursive() const;
    bool paused() const;
    int sent() const;
    int waiting() const;
    QStringList lines() const;

    // Asks for the folder, then watches it (with its sub-folders when `includeSubFolders`).
    Q_INVOKABLE void chooseFolder(bool includeSubFolders);
    // Watches `folder` now; false (with a notice) when it cannot be watched.
    Q_INVOKABLE bool watchFolder(const QString &folder, bool includeSubFolders);
    Q_INVOKABLE void stopWatching();
    // The gallery's down-scale choice changed.
    void setDownscale(bool downscale);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> pickAndWatch(bool includeSubFolders);

    QString m_galleryId;
    FolderWatchService *m_service; // long-lived
    UserNotifier *m_notifier;
    std::function<bool()> m_downscale;
};

} // namespace pivra
