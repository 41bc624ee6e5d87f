#pragma once

#include "core/Registry.h"
#include "data/api/GuardedNetworkAccessManager.h"
#include "data/galleries/SelectedGalleryImage.h"
#include "services/transfers/DirectorySelector.h"
#include "services/transfers/TransferProgress.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <chrono>
#include <optional>

class QNetworkReply;

namespace pivra {

class UserNotifier;

// One file to fetch: the name the service gave it (may be empty) and its address.
struct DownloadingImage
{
    QString fileName;
    QString url;
};

// Downloads full-size images into a folder, one at a time, with a plain HTTP client of its own
// (no base address, no credentials: the addresses the service lists are fetched as they are).
//
// Each file is written under a temporary name and renamed only once all of it arrived with a
// 2xx reply: a failed or cancelled transfer leaves nothing behind and never destroys a file
// that was already there. Names from the service are reduced to a safe last component; two
// files of one run with the same name both arrive, the later one with a " (n)" suffix.
//
// A long-lived service (never deleted by routes). UI thread only.
class FileDownloadService : public QObject, public Service
{
    Q_OBJECT
    Q_PROPERTY(bool isDownloading READ isDownloading NOTIFY isDownloadingChanged)
    Q_PROPERTY(bool hasDownloadProgress READ hasDownloadProgress NOTIFY downloadProgressChanged)
    Q_PROPERTY(pivra::TransferProgress downloadProgress READ downloadProgressOrEmpty NOTIFY
                   downloadProgressChanged)
    Q_PROPERTY(bool progressPanelShown READ progressPanelShown NOTIFY progressPanelShownChanged)

public:
    static constexpr std::chrono::milliseconds defaultFinishPause{2000};
    // A transfer that receives nothing for this long fails.
    static constexpr std::chrono::milliseconds defaultStallTimeout{60000};

    FileDownloadService(UserNotifier *notifier, FolderOpener openFolder, QObject *parent = nullptr);
    ~FileDownloadService() override;

    // The full-size address and name of each selection that has one, in list order.
    static QList<DownloadingImage> downloadListFor(const QList<SelectedGalleryImage> &selections);

    // Cancels a run in progress and removes the panel.
    void onClose() override;

    // Downloads every image into `folder` (created when missing), then opens the folder. True
    // when every file arrived; false when a run was already going, the run was cancelled, or a
    // file failed (each failed file has its own notice).
    QCoro::Task<bool> downloadFiles(QList<DownloadingImage> images, QString folder);
    // Stops the run: the transfer in flight ends at once and its partial file is deleted.
    Q_INVOKABLE void cancelDownload();

    bool isDownloading() const { return m_isDownloading; }
    bool hasDownloadProgress() const { return m_downloadProgress.has_value(); }
    std::optional<DownloadProgress> downloadProgress() const { return m_downloadProgress; }
    DownloadProgress downloadProgressOrEmpty() const
    {
        return m_downloadProgress.value_or(DownloadProgress());
    }
    bool progressPanelShown() const { return m_progressPanelShown; }

    void setFinishPause(std::chrono::milliseconds pause) { m_finishPause = pause; }
    void setStallTimeout(std::chrono::milliseconds timeout) { m_stallTimeout = timeout; }

Q_SIGNALS:
    void isDownloadingChanged(bool isDownloading);
    void downloadProgressChanged();
    void progressPanelShownChanged(bool shown);

private:
    struct Transfer
    {
        enum class Kind
        {
            Saved,
            Cancelled,
            Failed
        };
        Kind kind = Kind::Failed;
        QString error;
    };

    QCoro::Task<Transfer> fetch(QString url, QString target, int index, int total, QString name);
    QCoro::Task<bool> runDownloads(QList<DownloadingImage> images, QString folder);

    void setDownloading(bool value);
    void setProgress(std::optional<DownloadProgress> progress);
    void setPanelShown(bool shown);

    UserNotifier *m_notifier;
    FolderOpener m_openFolder;
    GuardedNetworkAccessManager m_network; // the plain client; lives as long as the service
    bool m_isDownloading = false;
    bool m_runCancelled = false;
    QPointer<QNetworkReply> m_reply; // the transfer in flight
    std::optional<DownloadProgress> m_downloadProgress;
    bool m_progressPanelShown = false;
    std::chrono::milliseconds m_finishPause = defaultFinishPause;
    std::chrono::milliseconds m_stallTimeout = defaultStallTimeout;
};

} // namespace pivra
