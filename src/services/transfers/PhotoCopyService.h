#pragma once

#include "core/Registry.h"
#include "services/transfers/DirectorySelector.h"
#include "services/transfers/FileLocator.h"
#include "services/transfers/TransferProgress.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <optional>

namespace pivra {

class UserNotifier;

// Find-and-copy: finds the originals of a client's selection by file name in a folder the user
// points to and copies them, one at a time, into another folder, which is opened at the end.
//
// Nothing is ever overwritten: a file already in the destination with the same bytes is
// counted "already there" (a second run adds nothing), and a different file of the same name
// makes the copy take a free " (n)" name. Only regular files are read and no link is followed.
// The search and the copies run on worker threads so a large disk never freezes the window;
// cancel stops the search at once.
//
// A long-lived service (never deleted by routes); its progress panel stays while the user moves
// between screens. UI thread only.
class PhotoCopyService : public QObject, public Service
{
    Q_OBJECT
    Q_PROPERTY(bool isCopying READ isCopying NOTIFY isCopyingChanged)
    Q_PROPERTY(bool isCancelled READ isCancelled NOTIFY isCancelledChanged)
    Q_PROPERTY(bool hasCopyProgress READ hasCopyProgress NOTIFY copyProgressChanged)
    Q_PROPERTY(
        pivra::TransferProgress copyProgress READ copyProgressOrEmpty NOTIFY copyProgressChanged)
    Q_PROPERTY(bool progressPanelShown READ progressPanelShown NOTIFY progressPanelShownChanged)

public:
    static constexpr std::chrono::milliseconds defaultFinishPause{2000};
    // How often a running search looks for a cancel.
    static constexpr std::chrono::milliseconds searchPollInterval{50};

    PhotoCopyService(DirectorySelector *selector, UserNotifier *notifier, FolderOpener openFolder,
                     QObject *parent = nullptr);
    ~PhotoCopyService() override;

    void onClose() override;

    // Asks for the source folder, searches it for these names, asks for the destination and
    // copies what was found. True when every found file is in the destination; false when the
    // run did not start (one is going, a prompt was cancelled, nothing was found), was
    // cancelled, or a copy failed. The search's report (names not found, names with several
    // matches) is kept until the next search.
    QCoro::Task<bool> findAndCopySelectedImages(QStringList fileNames, FindOptions options = {});
    // The run stops before its next file; the file in hand is finished first. A search stops at
    // once. Once every file is handled (the closing "Complete"), a cancel changes nothing.
    Q_INVOKABLE void cancelCopy();

    bool isCopying() const { return m_isCopying; }
    bool isCancelled() const { return m_isCancelled; }
    bool hasCopyProgress() const { return m_copyProgress.has_value(); }
    std::optional<CopyProgress> copyProgress() const { return m_copyProgress; }
    CopyProgress copyProgressOrEmpty() const { return m_copyProgress.value_or(CopyProgress()); }
    bool progressPanelShown() const { return m_progressPanelShown; }

    // What the last search could not settle; empty before the first one.
    QStringList notFoundNames() const { return m_notFound; }
    QList<AmbiguousMatch> ambiguousMatches() const { return m_ambiguous; }
    bool hasSearchReport() const { return m_hasReport; }
    void clearSearchReport();

    // The pause on the "Complete" progress before the closing notice (tests shorten it).
    void setFinishPause(std::chrono::milliseconds pause) { m_finishPause = pause; }

Q_SIGNALS:
    void isCopyingChanged(bool isCopying);
    void isCancelledChanged(bool isCancelled);
    void copyProgressChanged();
    void progressPanelShownChanged(bool shown);
    // A file was copied (for tests and screens that follow a run file by file).
    void fileCopied(const QString &target);
    // A search ended (or its report was cleared).
    void searchReportChanged();

private:
    struct CopyOutcome
    {
        int copied = 0;
        int skipped = 0; // the same bytes were already there
        QStringList failed;
        int ambiguousNames = 0;
    };

    QCoro::Task<FileSearchResult> searchUnlessCancelled(QStringList fileNames, QString folder,
                                                        FindOptions options);
    QCoro::Task<CopyOutcome> copyFiles(QStringList files, QString destination);
    static QString completeMessage(const CopyOutcome &outcome);
    void showOutcome(const CopyOutcome &outcome);

    void setCopying(bool value);
    void setCancelled(bool value);
    void setProgress(std::optional<CopyProgress> progress);
    void setPanelShown(bool shown);
    void setSearchReport(QStringList notFound, QList<AmbiguousMatch> ambiguous);

    DirectorySelector *m_selector;
    UserNotifier *m_notifier;
    FolderOpener m_openFolder;
    bool m_isCopying = false;
    bool m_isCancelled = false;
    bool m_finishing = false;
    std::optional<CopyProgress> m_copyProgress;
    bool m_progressPanelShown = false;
    std::chrono::milliseconds m_finishPause = defaultFinishPause;
    bool m_hasReport = false;
    QStringList m_notFound;
    QList<AmbiguousMatch> m_ambiguous;
};

} // namespace pivra
