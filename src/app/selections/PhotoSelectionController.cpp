/*
 * Loads a gallery's photo selections and its lock and limit settings, and lets the user change the
 * settings, copy or export the list, find the files on disk or download them. The invokable
 * actions start coroutines and return at once. A coroutine may resume after the controller is
 * gone, so each one that uses members after a wait first checks a QPointer to it. Loads also carry
 * a generation number, by which an overtaken load recognises itself and stops. Copying, exporting
 * and downloading first pass checkSelectionsReady, so they do not start from a partly loaded list.
 */
#include "app/selections/PhotoSelectionController.h"

#include "app/home/HomeController.h"
#include "app/kit/Utils.h"
#include "core/Async.h"
#include "core/Logging.h"
#include "core/Registry.h"
#include "core/UserNotifier.h"
#include "data/api/ApiError.h"
#include "data/api/PageCursor.h"
#include "data/projects/ProjectRepository.h"
#include "services/transfers/DirectorySelector.h"
#include "services/transfers/FileNames.h"
#include "services/transfers/FindCopyPreferences.h"
#include "services/transfers/PhotoCopyService.h"
#include "services/transfers/SelectionExport.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QSaveFile>

#include <exception>

namespace pivra {
namespace {

// The cast is made on a pointer, so an exception of another type gives null and falls through to
// its what() text instead of throwing again.
QString textOf(const std::exception &e)
{
    if (const auto *error = dynamic_cast<const Error *>(&e))
        return error->message();
    return QString::fromUtf8(e.what());
}

} // namespace

PhotoSelectionController::PhotoSelectionController(Gallery gallery, ProjectRepository *repository,
                                                   UserNotifier *notifier, Transfers transfers,
                                                   QObject *parent)
    : QObject(parent)
    , m_gallery(std::move(gallery))
    , m_repository(repository->boundTo(this))
    , m_notifier(notifier)
    , m_transfers(transfers)
    , m_selectedImageModel(new GalleryImageListModel(this))
    , m_findOptions(FindCopyPreferences::load(currentUserId()))
{
    // The copy service reports to every controller connected to it; takeFindReport sorts out whose
    // run it was. With this object as the context, Qt drops the connection when the controller is
    // destroyed.
    if (m_transfers.copy)
        connect(m_transfers.copy, &PhotoCopyService::searchReportChanged, this,
                &PhotoSelectionController::takeFindReport);
}

PhotoSelectionController::~PhotoSelectionController() = default;

PhotoSelectionController *PhotoSelectionController::to(const Gallery &gallery)
{
    // The gallery id is the registry tag, which keeps the controllers of different galleries
    // apart.
    const QString tag = gallery.id.value_or(QString());
    return ServiceRegistry::instance().findOrPut<PhotoSelectionController>(
        [&gallery] {
            auto &registry = ServiceRegistry::instance();
            Transfers transfers{.copy = registry.find<PhotoCopyService>(),
                                .download = registry.find<FileDownloadService>(),
                                .folders = registry.find<DirectorySelector>()};
            return std::make_unique<PhotoSelectionController>(
                gallery, ProjectRepository::to(), registry.find<UserNotifier>(), transfers);
        },
        tag);
}

void PhotoSelectionController::onInit()
{
    fireAndForget(fetchData(), "loading photo selections");
}

// --- loading

QCoro::Task<> PhotoSelectionController::fetchData()
{
    // Raising the counter overtakes any load still waiting: when that one resumes, its own number
    // no longer matches and it returns without writing its results.
    const quint64 generation = ++m_loadGeneration;
    QPointer<PhotoSelectionController> self(this);
    // The repository pointer and the id are copied into the coroutine before the first wait, so
    // the calls do not read members of a controller that may be gone.
    ProjectRepository *repository = m_repository;
    const QString id = galleryId();
    setLoading(true);

    bool complete = false;
    QString why;
    try {
        const ApiResponse<PhotoSelectionData> info = co_await repository->photoSelectionInfo(id);
        // The order of the two tests matters, since m_loadGeneration may be read only while the
        // controller exists.
        if (!self || generation != m_loadGeneration)
            co_return;
        if (info.success && info.data) {
            m_selectionData = *info.data;
            // An absent limit shows the default text in the field, while m_selectionData keeps it
            // as absent.
            setMaxSelectionsText(m_selectionData.maxSelections
                                     ? QString::number(*m_selectionData.maxSelections)
                                     : QString::fromLatin1(defaultMaxSelectionsText));
            // Absent flags read as not locked and auto-lock on.
            m_isLocked = m_selectionData.isLocked.value_or(false);
            m_autoLock = m_selectionData.autoLock.value_or(true);
            // Both signals go out before the images are fetched, so the settings can be shown
            // while the pages are still arriving.
            Q_EMIT selectionDataChanged();
            Q_EMIT settingsChanged();
            complete = co_await loadSelectedImages(generation);
            if (!self || generation != m_loadGeneration)
                co_return;
            if (!complete)
                why = QStringLiteral("a page of selected images did not load");
        } else {
            // The response's own message is preferred, then the message of its error, then "no
            // data".
            why = info.messageOr(info.error ? info.error->message() : QStringLiteral("no data"));
        }
    } catch (const std::exception &e) {
        why = textOf(e);
    }
    // Also after a failure: the controller may have gone with its screen meanwhile.
    if (!self || generation != m_loadGeneration)
        co_return;
    if (!complete)
        reportLoadFailure(why);
    setIncomplete(!complete);
    setLoading(false);
}

// Reloads the images alone and leaves the selection info and settings as they are. It takes a new
// generation too, because two loads filling the same list would mix their pages.
QCoro::Task<> PhotoSelectionController::fetchSelectedImages()
{
    const quint64 generation = ++m_loadGeneration;
    QPointer<PhotoSelectionController> self(this);
    bool complete = false;
    // This text covers a load that returns false; an exception replaces it with its own message.
    QString why = QStringLiteral("a page of selected images did not load");
    try {
        complete = co_await loadSelectedImages(generation);
    } catch (const std::exception &e) {
        why = textOf(e);
    }
    if (!self || generation != m_loadGeneration)
        co_return;
    if (!complete)
        reportLoadFailure(why);
    setIncomplete(!complete);
}

// Returns true once the last page is in. False means either that a page failed or that this load
// was overtaken, so callers check the generation again before reporting a failure. Pages that
// arrived before a failure stay in the list, and the callers mark it incomplete. Exceptions from
// the repository pass through to the caller.
QCoro::Task<bool> PhotoSelectionController::loadSelectedImages(quint64 generation)
{
    QPointer<PhotoSelectionController> self(this);
    ProjectRepository *repository = m_repository;
    const QString id = galleryId();
    clearSelectedImages();
    PageCursor cursor(pageSize);
    while (true) {
        // The offset is read before the wait, so the warning below names the page that was asked
        // for.
        const qint64 offset = cursor.offset();
        const auto page = co_await repository->getSelectedImages(id, offset);
        if (!self || generation != m_loadGeneration)
            co_return false;
        if (!page.success || !page.data) {
            qCWarning(lcUi).noquote() << "selected images at offset" << offset
                                      << "failed:" << page.messageOr(QStringLiteral("no data"));
            co_return false;
        }
        appendSelectedImages(page.data->results);
        // A full page may be followed by more; a short one is the last.
        if (!cursor.advance(page.data->results.size(), page.data->count))
            co_return true;
    }
}

// A QCoro task runs at once up to its first wait, so the loading flag is already set when the
// notice appears.
void PhotoSelectionController::refreshSelections()
{
    fireAndForget(fetchData(), "refreshing photo selections");
    notify(QStringLiteral("Refreshing selections..."));
}

void PhotoSelectionController::reportLoadFailure(const QString &why)
{
    qCWarning(lcUi).noquote() << "Error fetching photo selection data:" << why;
    notify(QStringLiteral("Failed to load photo selection data"));
}

// m_selectedImages holds the full entries for export and transfers, and the model holds only their
// image details for the view. Both are cleared and extended together so that their rows keep
// matching.
void PhotoSelectionController::clearSelectedImages()
{
    m_selectedImages.clear();
    m_selectedImageModel->clear();
    Q_EMIT selectedImagesChanged();
}

void PhotoSelectionController::appendSelectedImages(const QList<SelectedGalleryImage> &entries)
{
    // An empty page, such as the last one when the earlier pages used up the list, causes no
    // change signal.
    if (entries.isEmpty())
        return;
    QList<GalleryImage> images;
    images.reserve(entries.size());
    for (const SelectedGalleryImage &entry : entries)
        images << entry.imageDetails;
    m_selectedImages << entries;
    m_selectedImageModel->append(images);
    Q_EMIT selectedImagesChanged();
}

// --- settings

void PhotoSelectionController::setMaxSelectionsText(const QString &text)
{
    if (m_maxSelectionsText == text)
        return;
    m_maxSelectionsText = text;
    Q_EMIT maxSelectionsTextChanged();
}

void PhotoSelectionController::saveMaxSelections()
{
    fireAndForget(sendMaxSelections(), "saving the maximum selections");
}

QCoro::Task<> PhotoSelectionController::sendMaxSelections()
{
    bool isNumber = false;
    // Blanks around the number are accepted, so " 25 " sends 25. Empty text, "12.5", "0", "-3" and
    // a number too large for 64 bits are all refused with the notice.
    const qint64 value = m_maxSelectionsText.trimmed().toLongLong(&isNumber);
    if (!isNumber || value < 1) {
        notify(QStringLiteral("Please enter a valid number"));
        co_return;
    }
    // The busy flag is shared with the two toggles, so one settings request runs at a time. A call
    // made meanwhile is dropped without a notice, not queued.
    if (m_settingsBusy)
        co_return;
    setSettingsBusy(true);
    QPointer<PhotoSelectionController> self(this);
    ProjectRepository *repository = m_repository;
    bool accepted = false;
    QString failure;
    try {
        accepted = co_await repository->updatePhotoSelectionMaxCount(galleryId(), value);
    } catch (const std::exception &e) {
        failure = textOf(e);
    }
    if (!self)
        co_return;
    setSettingsBusy(false);
    // A non-null failure text means the request threw. After a throw accepted is still false, so
    // success can come only from the repository's answer.
    if (!failure.isNull()) {
        qCWarning(lcUi).noquote() << "Error saving max selections:" << failure;
        notify(QStringLiteral("Error updating maximum selections"));
    } else if (accepted) {
        // The stored limit changes only after the request was accepted, and without loading the
        // info again.
        m_selectionData.maxSelections = value;
        Q_EMIT selectionDataChanged();
        notify(QStringLiteral("Maximum selections updated to %1").arg(value));
    } else {
        notify(QStringLiteral("Failed to update maximum selections"));
    }
}

void PhotoSelectionController::toggleLockStatus()
{
    fireAndForget(sendToggle(Toggle::Lock), "changing the gallery lock");
}

void PhotoSelectionController::toggleAutoLockStatus()
{
    fireAndForget(sendToggle(Toggle::AutoLock), "changing the auto-lock");
}

// The awaitable form of toggleLockStatus, for a caller that needs to know when the request has
// finished.
QCoro::Task<> PhotoSelectionController::sendLockStatus()
{
    co_await sendToggle(Toggle::Lock);
}

QCoro::Task<> PhotoSelectionController::sendAutoLockStatus()
{
    co_await sendToggle(Toggle::AutoLock);
}

QCoro::Task<> PhotoSelectionController::sendToggle(Toggle toggle)
{
    if (m_settingsBusy)
        co_return;
    const bool isLock = toggle == Toggle::Lock;
    // The target is fixed before the request and written to the member only after it is accepted.
    // With the gallery unlocked, wanted is true; if the request fails, m_isLocked stays false and
    // the signal below makes the switch show that again.
    const bool wanted = isLock ? !m_isLocked : !m_autoLock;
    setSettingsBusy(true);
    QPointer<PhotoSelectionController> self(this);
    ProjectRepository *repository = m_repository;
    const QString id = galleryId();
    bool accepted = false;
    QString failure;
    try {
        if (isLock)
            accepted = co_await repository->updatePhotoSelectionLockStatus(id, wanted);
        else
            accepted = co_await repository->updatePhotoSelectionAutoLockStatus(id, wanted);
    } catch (const std::exception &e) {
        failure = textOf(e);
    }
    if (!self)
        co_return;
    setSettingsBusy(false);
    if (failure.isNull() && accepted) {
        (isLock ? m_isLocked : m_autoLock) = wanted;
        Q_EMIT settingsChanged();
        if (isLock)
            notify(wanted ? QStringLiteral("Gallery locked") : QStringLiteral("Gallery unlocked"));
        else
            notify(wanted ? QStringLiteral("Auto-lock enabled")
                          : QStringLiteral("Auto-lock disabled"));
        co_return;
    }
    // The switch stays; one that the user flipped follows the value again.
    Q_EMIT settingsChanged();
    if (!failure.isNull()) {
        qCWarning(lcUi).noquote() << (isLock ? "Error toggling lock status:"
                                             : "Error toggling auto-lock status:")
                                  << failure;
        notify(isLock ? QStringLiteral("Error updating lock status")
                      : QStringLiteral("Error updating auto-lock status"));
    } else {
        notify(isLock ? QStringLiteral("Failed to update lock status")
                      : QStringLiteral("Failed to update auto-lock status"));
    }
}

// --- transfers

QStringList PhotoSelectionController::buildSelectedImageFileNames() const
{
    return SelectionExport::fileNames(m_selectedImages);
}

QList<DownloadingImage> PhotoSelectionController::buildDownloadList() const
{
    return FileDownloadService::downloadListFor(m_selectedImages);
}

// Loading is tested first, because during a load the list may be empty or partial and the later
// messages would mislead. The answer holds for the moment of the call only, and each refusal shows
// its own notice.
bool PhotoSelectionController::checkSelectionsReady()
{
    if (m_isLoading) {
        notify(QStringLiteral("Photo selections are still loading"));
        return false;
    }
    if (m_isIncomplete) {
        notify(QStringLiteral("Not every selection could be loaded. Refresh the selections and "
                              "try again."));
        return false;
    }
    if (m_selectedImages.isEmpty()) {
        notify(QStringLiteral("No images selected"));
        return false;
    }
    return true;
}

void PhotoSelectionController::findInSystem()
{
    fireAndForget(copySelected(), "finding and copying selected images");
}

QCoro::Task<bool> PhotoSelectionController::copySelected()
{
    if (!checkSelectionsReady())
        co_return false;
    QPointer<PhotoSelectionController> self(this);
    PhotoCopyService *copy = m_transfers.copy;
    // The copy service runs one copy at a time, whichever controller started it.
    if (copy->isCopying())
        co_return false;
    // Set before the wait because the report arrives while the run is going on. It marks this
    // controller as the one that started the run, so that others connected to the same service
    // ignore the report.
    m_copyRunStartedHere = true;
    const bool copied =
        co_await copy->findAndCopySelectedImages(buildSelectedImageFileNames(), m_findOptions);
    // The copy service outlives this controller, which may have gone with its screen.
    if (self)
        m_copyRunStartedHere = false;
    co_return copied;
}

void PhotoSelectionController::takeFindReport()
{
    PhotoCopyService *copy = m_transfers.copy;
    // Also skips the signal when there is no report to take, so the last report stays visible
    // until a new one comes or the user dismisses it.
    if (!m_copyRunStartedHere || !copy->hasSearchReport())
        return;
    m_hasFindReport = true;
    // The names and lines are copied out of the service, so this screen's report does not depend
    // on what the service does next.
    m_notFoundNames = copy->notFoundNames();
    m_ambiguousLines.clear();
    for (const AmbiguousMatch &match : copy->ambiguousMatches()) {
        QStringList others;
        for (const QString &path : match.others)
            others << QDir::toNativeSeparators(path);
        QStringList taken;
        for (const QString &path : match.taken)
            taken << QDir::toNativeSeparators(path);
        // Gives for example "a.jpg: took one/a.jpg; not taken: two/a.jpg", with the separators of
        // the platform. Passing all three texts to one arg call replaces them in a single pass, so
        // a "%2" inside a file name stays as it is.
        m_ambiguousLines << QStringLiteral("%1: took %2; not taken: %3")
                                .arg(match.name, taken.join(QStringLiteral(", ")),
                                     others.join(QStringLiteral(", ")));
    }
    Q_EMIT findReportChanged();
}

void PhotoSelectionController::dismissFindReport()
{
    if (!m_hasFindReport)
        return;
    m_hasFindReport = false;
    m_notFoundNames.clear();
    m_ambiguousLines.clear();
    Q_EMIT findReportChanged();
}

void PhotoSelectionController::copyNotFoundNames()
{
    if (m_notFoundNames.isEmpty())
        return;
    copyToClipboard(
        m_notFoundNames.join(u'\n'),
        QStringLiteral("%1 missing file names copied to clipboard").arg(m_notFoundNames.size()));
}

// --- find-and-copy options

QString PhotoSelectionController::currentUserId()
{
    auto &registry = ServiceRegistry::instance();
    // Empty when the home controller is not registered or has no profile yet. The constructor
    // loads the options under this id, and each change saves them under the id current at that
    // time.
    if (!registry.isRegistered<HomeController>())
        return {};
    const auto &profile = registry.find<HomeController>()->profile();
    return profile ? profile->id.value_or(QString()) : QString();
}

// The three option setters copy the current options, change one member and end here. An unchanged
// set returns early, which avoids a needless save and signal.
void PhotoSelectionController::setFindOptions(const FindOptions &options)
{
    if (m_findOptions == options)
        return;
    m_findOptions = options;
    FindCopyPreferences::save(currentUserId(), options);
    Q_EMIT findOptionsChanged();
}

void PhotoSelectionController::setSearchSubfolders(bool on)
{
    FindOptions options = m_findOptions;
    options.searchSubfolders = on;
    setFindOptions(options);
}

void PhotoSelectionController::setMatchWithoutExtension(bool on)
{
    FindOptions options = m_findOptions;
    options.matchWithoutExtension = on;
    setFindOptions(options);
}

void PhotoSelectionController::setIncludeCompanions(bool on)
{
    FindOptions options = m_findOptions;
    options.includeCompanions = on;
    setFindOptions(options);
}

// --- copy and export of the list

void PhotoSelectionController::copySelectionAs(const QString &formatName)
{
    const auto format = SelectionExport::formatFromName(formatName);
    // The order decides what the user sees: an unknown format name, or CSV, which is written to a
    // file by saveCsv, returns silently before checkSelectionsReady can show a notice. Testing the
    // optional first also makes the dereferences valid.
    if (!format || *format == SelectionExport::Format::Csv || !checkSelectionsReady())
        return;
    QString notice;
    switch (*format) {
    case SelectionExport::Format::Lightroom:
        notice = QStringLiteral("Lightroom filter copied to clipboard");
        break;
    case SelectionExport::Format::CaptureOne:
        notice = QStringLiteral("Capture One filter copied to clipboard");
        break;
    default:
        notice = QStringLiteral("File list copied to clipboard");
        break;
    }
    copyToClipboard(SelectionExport::format(*format, m_selectedImages), notice);
}

void PhotoSelectionController::copyToClipboard(const QString &text, const QString &notice)
{
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    notify(notice);
}

void PhotoSelectionController::exportCsv()
{
    fireAndForget(saveCsv(), "exporting the selections as CSV");
}

QCoro::Task<bool> PhotoSelectionController::saveCsv()
{
    if (!checkSelectionsReady())
        co_return false;
    QPointer<PhotoSelectionController> self(this);
    // A gallery named "Spring" proposes "Spring selections.csv" and one without a name "gallery
    // selections.csv", each after passing through safeFileName.
    const QString proposed = FileNames::safeFileName(
        m_gallery.name.value_or(QStringLiteral("gallery")) + QStringLiteral(" selections.csv"));
    const std::optional<QString> path = co_await FileUtils::pickSaveFile(
        QStringLiteral("Export CSV"), proposed, QStringLiteral("csv"));
    // Closing the dialog without a choice gives no path and ends the export without a notice.
    if (!self || !path)
        co_return false;
    co_return writeCsv(*path);
}

bool PhotoSelectionController::writeCsv(const QString &path)
{
    // QSaveFile writes to a temporary file and replaces the target at commit. If opening, writing
    // or committing fails, an existing file at that path keeps its old content.
    QSaveFile file(path);
    const QByteArray bytes =
        SelectionExport::format(SelectionExport::Format::Csv, m_selectedImages).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (m_notifier)
            m_notifier->showNotice(QStringLiteral("Error"),
                                   QStringLiteral("Could not save %1: %2")
                                       .arg(QDir::toNativeSeparators(path), file.errorString()),
                                   UserNotifier::Kind::Failure);
        return false;
    }
    // The path is filled in last, so a percent sign in it cannot be taken for a place marker.
    notify(QStringLiteral("Exported %1 selections to %2")
               .arg(m_selectedImages.size())
               .arg(QDir::toNativeSeparators(path)));
    return true;
}

void PhotoSelectionController::downloadAllSelected()
{
    fireAndForget(downloadSelected(), "downloading selected images");
}

QCoro::Task<bool> PhotoSelectionController::downloadSelected()
{
    if (!checkSelectionsReady())
        co_return false;
    // Built before the folder is asked for, so the run downloads what was selected at the click,
    // even if the list is reloaded while the dialog is open.
    const QList<DownloadingImage> images = buildDownloadList();
    // The selection is not empty here, yet the download list made from it can be.
    if (images.isEmpty()) {
        notify(QStringLiteral("None of the selected images can be downloaded"));
        co_return false;
    }
    // Services and the notifier outlive this controller: the run goes on after it is gone.
    UserNotifier *notifier = m_notifier;
    FileDownloadService *download = m_transfers.download;
    // One run at a time; no folder is asked for while one goes on.
    if (download->isDownloading())
        co_return false;
    const std::optional<QString> folder = co_await m_transfers.folders->start();
    if (!folder) {
        // Uses the local pointer instead of notify(), which would read a member of a controller
        // that may be gone by now.
        if (notifier)
            notifier->showSnackbar(QStringLiteral("Failed to select download directory"));
        co_return false;
    }
    const bool downloaded = co_await download->downloadFiles(images, *folder);
    co_return downloaded;
}

// --- state

void PhotoSelectionController::notify(const QString &message)
{
    // The notifier is optional; without one the message is dropped.
    if (m_notifier)
        m_notifier->showSnackbar(message);
}

void PhotoSelectionController::setLoading(bool value)
{
    // Signals only on a real change, as the two setters below do, so bindings are not evaluated
    // again for nothing.
    if (m_isLoading == value)
        return;
    m_isLoading = value;
    Q_EMIT isLoadingChanged();
}

void PhotoSelectionController::setIncomplete(bool value)
{
    if (m_isIncomplete == value)
        return;
    m_isIncomplete = value;
    Q_EMIT isIncompleteChanged();
}

void PhotoSelectionController::setSettingsBusy(bool value)
{
    if (m_settingsBusy == value)
        return;
    m_settingsBusy = value;
    Q_EMIT settingsBusyChanged();
}

} // namespace pivra
