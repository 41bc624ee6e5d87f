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
// Each file is written under a hidden temporary name (never through a link) and moved to its
// name only once all of it arrived with a 2xx reply, by a rename that cannot replace: a file
// already in the folder is never touched. The download takes a free " (n)" name instead, or is
// counted "already there" when that file holds the same bytes. Names from the service are
// reduced to a safe, visible last component. A file past the size limit (the setting
// "downloads/maxFileMiB", 1 GiB by default) is stopped and reported.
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
    static constexpr qint64 defaultMaxFileBytes = qint64(1) << 30;

    FileDownloadService(UserNotifier *notifier, FolderOpener openFolder, QObject *parent = nullptr);
    ~FileDownloadService() override;

    // The full-size address and name of each selection that has one, in list order.
    static QList<DownloadingImage> downloadListFor(const QList<SelectedGalleryImage> &selections);

    // Cancels a run in progress and removes the panel.
    void onClose() override;

    // Downloads every image into `folder` (created when missing), then opens the folder. True
    // when every file arrived (or was already there); false when a run was already going, the
    // run was cancelled, or a file failed: each failed file has its own notice, and the run ends
    // with a notice that stays until closed and names every file not downloaded.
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
    void setMaxFileBytes(qint64 bytes) { m_maxFileBytes = bytes; }
    qint64 maxFileBytes() const { return m_maxFileBytes; }

    // The closing text of a run: "Downloaded 198 of 200 images. Not downloaded: A.jpg (404)".
    static QString summary(int total, int arrived, int alreadyThere,
                           const QList<QPair<QString, QString>> &failed);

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
            AlreadyThere,
            Cancelled,
            Failed
        };
        Kind kind = Kind::Failed;
        QString error;  // for the file's own notice
        QString reason; // short, for the run's closing notice: "404", "timed out"
        QString name;   // the name it was saved under
    };

    QCoro::Task<Transfer> fetch(QString url, QString folder, int index, int total, QString name);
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
    qint64 m_maxFileBytes = defaultMaxFileBytes;
};

} // namespace pivra
