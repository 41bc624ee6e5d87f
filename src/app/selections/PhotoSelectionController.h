#pragma once

#include "app/gallery/GalleryImageListModel.h"
#include "core/Registry.h"
#include "data/galleries/PhotoSelectionData.h"
#include "data/galleries/SelectedGalleryImage.h"
#include "data/projects/Gallery.h"
#include "services/transfers/FileDownloadService.h"
#include "services/transfers/FileLocator.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace pivra {

class DirectorySelector;
class FileDownloadService;
class PhotoCopyService;
class ProjectRepository;
class UserNotifier;

// The "Photo Selections" section of a photo-selection gallery: the gallery's selection settings
// (lock, auto-lock, maximum), the images the client selected, and the two ways of getting their
// full-size files (find-and-copy from the local disk, download from the service).
//
// A change of a setting shows only once the service accepted it. A load that fails part-way
// keeps what arrived but marks the list incomplete, and the transfers refuse to work on it. One
// controller per gallery and visit of the gallery screen (registered with the gallery's id as
// tag), removed with the screen.
class PhotoSelectionController : public QObject, public Registrable
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the photo selections section")

    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // The last load failed: the list may miss entries.
    Q_PROPERTY(bool isIncomplete READ isIncomplete NOTIFY isIncompleteChanged)
    Q_PROPERTY(QString galleryId READ galleryId CONSTANT)
    // The service's count of selected images (0 when it gave none), renewed by each load.
    Q_PROPERTY(int selectedImagesCount READ selectedImagesCount NOTIFY selectionDataChanged)
    Q_PROPERTY(int maxSelections READ maxSelections NOTIFY selectionDataChanged)
    Q_PROPERTY(QString maxSelectionsText READ maxSelectionsText WRITE setMaxSelectionsText NOTIFY
                   maxSelectionsTextChanged)
    Q_PROPERTY(bool isLocked READ isLocked NOTIFY settingsChanged)
    Q_PROPERTY(bool autoLock READ autoLock NOTIFY settingsChanged)
    // A settings change waits for the service's answer; the switches wait with it.
    Q_PROPERTY(bool settingsBusy READ settingsBusy NOTIFY settingsBusyChanged)
    Q_PROPERTY(pivra::GalleryImageListModel *selectedImages READ selectedImageModel CONSTANT)
    // Find-and-copy options, remembered per user.
    Q_PROPERTY(bool searchSubfolders READ searchSubfolders WRITE setSearchSubfolders NOTIFY
                   findOptionsChanged)
    Q_PROPERTY(bool matchWithoutExtension READ matchWithoutExtension WRITE setMatchWithoutExtension
                   NOTIFY findOptionsChanged)
    Q_PROPERTY(bool includeCompanions READ includeCompanions WRITE setIncludeCompanions NOTIFY
                   findOptionsChanged)
    // What this section's last find-and-copy could not settle.
    Q_PROPERTY(bool hasFindReport READ hasFindReport NOTIFY findReportChanged)
    Q_PROPERTY(QStringList notFoundNames READ notFoundNames NOTIFY findReportChanged)
    // "<name>: took <file>; not taken: <file>, ..." for each name several files answered.
    Q_PROPERTY(QStringList ambiguousLines READ ambiguousLines NOTIFY findReportChanged)

public:
    static constexpr qint64 pageSize = 50;
    static constexpr const char *defaultMaxSelectionsText = "50";

    // The transfers the section starts, and where the download asks for its folder.
    struct Transfers
    {
        PhotoCopyService *copy = nullptr;
        FileDownloadService *download = nullptr;
        DirectorySelector *folders = nullptr;
    };

    PhotoSelectionController(Gallery gallery, ProjectRepository *repository, UserNotifier *notifier,
                             Transfers transfers, QObject *parent = nullptr);
    ~PhotoSelectionController() override;

    // The gallery's registered controller, created (and loading) on first use.
    static PhotoSelectionController *to(const Gallery &gallery);

    // Starts the first load.
    void onInit() override;

    // Loads the settings and then every selected image.
    QCoro::Task<> fetchData();
    // Reloads the selected images, 50 at a time.
    QCoro::Task<> fetchSelectedImages();
    Q_INVOKABLE void refreshSelections();
    Q_INVOKABLE void saveMaxSelections();
    Q_INVOKABLE void toggleLockStatus();
    Q_INVOKABLE void toggleAutoLockStatus();
    Q_INVOKABLE void findInSystem();
    Q_INVOKABLE void downloadAllSelected();
    // "lightroom", "captureone" or "list": the selection to the clipboard in that form.
    Q_INVOKABLE void copySelectionAs(const QString &formatName);
    // Asks where to save, then writes the selection as CSV.
    Q_INVOKABLE void exportCsv();
    Q_INVOKABLE void copyNotFoundNames();
    Q_INVOKABLE void dismissFindReport();

    // The same operations, awaitable (tests and callers that need the outcome).
    QCoro::Task<> sendMaxSelections();
    QCoro::Task<> sendLockStatus();
    QCoro::Task<> sendAutoLockStatus();
    QCoro::Task<bool> copySelected();
    QCoro::Task<bool> downloadSelected();
    QCoro::Task<bool> saveCsv();
    // Writes the CSV to this file, with a notice either way; false when it could not.
    bool writeCsv(const QString &path);

    // The file name of each selection, in list order.
    QStringList buildSelectedImageFileNames() const;
    // The full-size address and name of each selection that has one, in list order.
    QList<DownloadingImage> buildDownloadList() const;

    bool isLoading() const { return m_isLoading; }
    bool isIncomplete() const { return m_isIncomplete; }
    QString galleryId() const { return m_gallery.id.value_or(QString()); }
    const PhotoSelectionData &selectionData() const { return m_selectionData; }
    int selectedImagesCount() const { return int(m_selectionData.selectedImagesCount.value_or(0)); }
    int maxSelections() const { return int(m_selectionData.maxSelections.value_or(0)); }
    QString maxSelectionsText() const { return m_maxSelectionsText; }
    void setMaxSelectionsText(const QString &text);
    bool isLocked() const { return m_isLocked; }
    bool autoLock() const { return m_autoLock; }
    bool settingsBusy() const { return m_settingsBusy; }
    const QList<SelectedGalleryImage> &selectedImages() const { return m_selectedImages; }
    GalleryImageListModel *selectedImageModel() const { return m_selectedImageModel; }

    FindOptions findOptions() const { return m_findOptions; }
    bool searchSubfolders() const { return m_findOptions.searchSubfolders; }
    bool matchWithoutExtension() const { return m_findOptions.matchWithoutExtension; }
    bool includeCompanions() const { return m_findOptions.includeCompanions; }
    void setSearchSubfolders(bool on);
    void setMatchWithoutExtension(bool on);
    void setIncludeCompanions(bool on);
    bool hasFindReport() const { return m_hasFindReport; }
    QStringList notFoundNames() const { return m_notFoundNames; }
    QStringList ambiguousLines() const { return m_ambiguousLines; }

Q_SIGNALS:
    void isLoadingChanged();
    void isIncompleteChanged();
    void selectionDataChanged();
    void maxSelectionsTextChanged();
    void settingsChanged();
    void settingsBusyChanged();
    void selectedImagesChanged();
    void findOptionsChanged();
    void findReportChanged();

private:
    enum class Toggle
    {
        Lock,
        AutoLock
    };
    QCoro::Task<> sendToggle(Toggle toggle);
    // Replaces the list with every page of selections; false when a page failed or a newer
    // load took over. Lets transport failures through.
    QCoro::Task<bool> loadSelectedImages(quint64 generation);
    // False, with a notice, when the list cannot be handed to a transfer.
    bool checkSelectionsReady();
    void clearSelectedImages();
    void appendSelectedImages(const QList<SelectedGalleryImage> &entries);
    void reportLoadFailure(const QString &why);
    void setLoading(bool value);
    void setIncomplete(bool value);
    void setSettingsBusy(bool value);
    void notify(const QString &message);
    void setFindOptions(const FindOptions &options);
    void copyToClipboard(const QString &text, const QString &notice);
    void takeFindReport();
    static QString currentUserId();

    Gallery m_gallery;
    ProjectRepository *m_repository;
    UserNotifier *m_notifier;
    Transfers m_transfers;

    bool m_isLoading = true;
    bool m_isIncomplete = false;
    quint64 m_loadGeneration = 0; // a newer load makes an older one stop
    PhotoSelectionData m_selectionData;
    QString m_maxSelectionsText;
    bool m_isLocked = false;
    bool m_autoLock = true;
    bool m_settingsBusy = false;
    QList<SelectedGalleryImage> m_selectedImages;
    GalleryImageListModel *m_selectedImageModel;
    FindOptions m_findOptions;
    bool m_copyRunStartedHere = false; // the copy service is shared by every gallery
    bool m_hasFindReport = false;
    QStringList m_notFoundNames;
    QStringList m_ambiguousLines;
};

} // namespace pivra
