/*
 * Holds one open project and runs its page: folders, title, status, cover image and deletion.
 * onInit starts loading the folders and statuses; user actions mostly pass through a dialog or
 * sheet into a coroutine that sends a repository request behind an overlay. Answers about the
 * project go to updateProject, which replaces the held record and passes it on to the home or
 * project lists, while folder answers change the folder lists in place. The coroutines hold a
 * QPointer to the controller, because it can be destroyed while a request is running.
 */
#include "app/projects/ManageProjectController.h"

#include "app/gallery/ManageGalleryController.h"
#include "app/home/HomeController.h"
#include "app/kit/AppDialogs.h"
#include "app/kit/BusyRequest.h"
#include "app/kit/Notifier.h"
#include "app/kit/Utils.h"
#include "app/navigation/Navigator.h"
#include "app/projects/ProjectController.h"
#include "app/projects/ProjectFormat.h"
#include "core/AppSettings.h"
#include "core/Async.h"
#include "core/Logging.h"
#include "data/api/Http.h"
#include "data/api/PageCursor.h"
#include "data/projects/ProjectRepository.h"
#include "services/uploads/GalleryUploadService.h"

#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace pivra {

namespace {

const QString kSomethingWentWrong = QStringLiteral("Something went wrong..");

QString shareUrl(const QString &kindPath, const QString &projectId)
{
    QString root = AppSettings::current().gallerySiteUrl.toString();
    if (!root.endsWith(u'/'))
        root += u'/';
    // The id becomes a path segment, so it is percent-encoded: "a/b" turns into "a%2Fb" and cannot
    // split the path.
    return root + kindPath + QString::fromLatin1(QUrl::toPercentEncoding(projectId)) + u'/';
}

} // namespace

ManageProjectController::ManageProjectController(const QVariant &argument,
                                                 ProjectRepository *repository, QObject *parent)
    : QObject(parent)
    , m_repository(repository->boundTo(this))
{
    // Only an argument of exactly this type is taken, with no conversion tried. Anything else
    // leaves m_project empty, which onInit reports as a project not found.
    if (argument.metaType() == QMetaType::fromType<Project>())
        m_project = argument.value<Project>();
}

ManageProjectController *ManageProjectController::to()
{
    return ServiceRegistry::instance().findOrPut<ManageProjectController>([] {
        // The top page's argument is read only when the controller is first built, so the first
        // call has to come while the project's page is on top. Later calls find the registered
        // controller whatever page is showing.
        const auto top = Navigator::instance()->topPage();
        return std::make_unique<ManageProjectController>(top ? top->argument : QVariant(),
                                                         ProjectRepository::to());
    });
}

void ManageProjectController::openProject(const Project &project)
{
    // The project travels as the route's argument, which is where to() picks it up.
    Navigator::instance()->toNamed(QStringLiteral("/project"), QVariant::fromValue(project));
}

void ManageProjectController::onInit()
{
    connect(GalleryUploadServiceTracker::instance(), &GalleryUploadServiceTracker::serviceChanged,
            this, &ManageProjectController::followUploads);
    // The signal reports services that come later; this call picks up one that is already there.
    followUploads();
    if (m_project) {
        fireAndForget(fetchAllGalleries(projectId()), "loading the project's folders");
    } else {
        // No folder load will run to end the loading state, so it ends here.
        m_isLoading = false;
        // Nothing to show: "Ok" leaves the empty workspace.
        QPointer<ManageProjectController> self(this);
        AppDialogs::show({.message = QStringLiteral("Project you are looking for not found"),
                          .title = QStringLiteral("Sorry!"),
                          .onClickPositive = [self] {
                              // The page may have been left while the dialog was open. Without the
                              // check on the route name, back() would then close some other
                              // screen.
                              const auto top = Navigator::instance()->topPage();
                              if (self && top && top->name == QStringLiteral("/project"))
                                  Navigator::instance()->back();
                          }});
    }
    // Runs beside the folder load, and without a project too; neither task waits for the other.
    fireAndForget(loadEventStatuses(), "loading the project statuses");
}

// ---- state for the screens

QString ManageProjectController::projectId() const
{
    return m_project ? m_project->id.value_or(QString()) : QString();
}

QVariantMap ManageProjectController::projectDisplay() const
{
    return m_project ? ProjectFormat::display(*m_project) : QVariantMap();
}

QVariantList ManageProjectController::eventStatusList() const
{
    QVariantList list;
    // The rows keep the order of m_eventStatuses, because the screen hands a row's index back to
    // chooseStatus. A status without an id gets an empty QVariant rather than a made-up number.
    for (const EventStatus &status : m_eventStatuses)
        list.append(
            QVariantMap{{QStringLiteral("name"), status.name.value_or(QStringLiteral("--"))},
                        {QStringLiteral("id"), status.id ? QVariant(*status.id) : QVariant()}});
    return list;
}

int ManageProjectController::currentStatusIndex() const
{
    if (!m_project || !m_project->status)
        return -1;
    for (qsizetype i = 0; i < m_eventStatuses.size(); ++i) {
        // The project's status is turned into a double to match the type of the status ids, so 3
        // matches 3.0. A status without an id matches nothing, and until the statuses are loaded
        // the result is -1.
        if (m_eventStatuses.at(i).id == double(*m_project->status))
            return int(i);
    }
    return -1;
}

QList<GalleryPtr> ManageProjectController::galleriesOf(GalleryTypes kind) const
{
    if (!m_project)
        return {};
    // The digital folders are returned after the switch, so they also serve a value that none of
    // the cases names.
    switch (kind) {
    case GalleryTypes::aiGallery:
        return m_project->aiGalleries;
    case GalleryTypes::photoSelectionGallery:
        return m_project->photoSelectionGalleries;
    case GalleryTypes::digitalGallery:
        break;
    }
    return m_project->digitalGalleries;
}

QVariantList ManageProjectController::folderList(GalleryTypes kind) const
{
    QVariantList list;
    for (const GalleryPtr &gallery : galleriesOf(kind))
        list.append(QVariantMap{{QStringLiteral("id"), gallery->id.value_or(QString())},
                                {QStringLiteral("name"), gallery->name.value_or(QString())}});
    return list;
}

GalleryPtr ManageProjectController::findGallery(const QString &galleryId) const
{
    if (!m_project)
        return nullptr;
    for (const GalleryPtr &gallery : m_project->galleries) {
        // The id is optional, and an unset one equals no text, not even an empty galleryId. The
        // pointer returned shares the record with the project, but updateGallery may put another
        // record in its place later, so code that waits should look it up again by id.
        if (gallery->id == galleryId)
            return gallery;
    }
    return nullptr;
}

QString ManageProjectController::getDigitalGalleryShareUrl() const
{
    return shareUrl(QStringLiteral("gallery/"), projectId());
}

QString ManageProjectController::getPhotoSelectionShareUrl() const
{
    return shareUrl(QStringLiteral("selection/"), projectId());
}

// ---- navigation

void ManageProjectController::onNavItemSelected(int index)
{
    // This item opens a page of its own, so m_selectedNavIndex keeps the section that was selected
    // before.
    if (index == aiDeliveryNavIndex) {
        // A program without the AI delivery screen says so instead of doing nothing.
        if (!Navigator::instance()->toNamed(QStringLiteral("/ai-delivery")))
            Utils::showSnackbar(QStringLiteral("AI Delivery is not available yet."));
        return;
    }
    if (index == m_selectedNavIndex)
        return;
    m_selectedNavIndex = index;
    Q_EMIT selectedNavIndexChanged();
}

void ManageProjectController::openEditForm()
{
    if (!m_project)
        return;
    Navigator::instance()->toNamed(QStringLiteral("/project/edit"),
                                   QVariant::fromValue(*m_project));
}

void ManageProjectController::showHelp()
{
    Utils::showSnackbar(QStringLiteral("Help documentation coming soon"));
}

void ManageProjectController::updateProject(const std::optional<Project> &project)
{
    if (!project)
        return;
    // The work is done on a copy, since the lists may have to be filled in before the record
    // replaces m_project.
    Project next = *project;
    // The service's record carries no folders: the ones loaded here stay with the project.
    if (m_project && next.id == m_project->id && next.galleries.isEmpty()) {
        // The four lists are carried over together. With only some of them copied, findGallery and
        // folderList would disagree about which folders exist.
        next.galleries = m_project->galleries;
        next.aiGalleries = m_project->aiGalleries;
        next.photoSelectionGalleries = m_project->photoSelectionGalleries;
        next.digitalGalleries = m_project->digitalGalleries;
    }
    // Assigned before anyone is told, so a listener that reads back from this controller gets the
    // new record.
    m_project = next;

    auto &registry = ServiceRegistry::instance();
    // One of the two is told, with the home controller first; ProjectController gets the call only
    // when no home controller is registered.
    if (registry.isRegistered<HomeController>())
        HomeController::to()->refreshProjectInListsOnUpdate(next);
    else if (registry.isRegistered<ProjectController>())
        ProjectController::to()->refreshProjectInListOnUpdate(next);
    Q_EMIT updated();
    if (registry.isRegistered<HomeController>())
        HomeController::to()->dashboardOutdated();
}

// A folder was added (+1) or deleted (-1): the project's own count follows, and with it the
// project's card and the dashboard, without waiting for the next full load.
void ManageProjectController::countFolders(int change)
{
    if (!m_project)
        return;
    // Callers change the folder lists first, so this copy already has the folder added or lacks
    // the one removed. Its id is unchanged, so updateProject treats it as the same project.
    Project changed = *m_project;
    // A count of 4 becomes 3 after a delete, while a count of 0 stays 0 instead of turning
    // negative.
    changed.galleryCount = std::max<qint64>(0, changed.galleryCount + change);
    updateProject(changed);
}

// Photos uploaded to this project's folders count on its card once the run ends.
void ManageProjectController::followUploads()
{
    // The old connections go first. If the same service were followed twice, each uploaded photo
    // would count twice.
    for (const auto &connection : std::as_const(m_uploadConnections))
        disconnect(connection);
    m_uploadConnections.clear();
    m_photosUploaded = 0;
    GalleryUploadService *uploads = GalleryUploadServiceTracker::instance()->service();
    // Without a service there is nothing to follow; serviceChanged brings control back here when
    // that changes.
    if (!uploads)
        return;
    m_uploadConnections << connect(uploads, &GalleryUploadService::fileUploaded, this,
                                   [this, uploads] {
                                       // The service may be filling another project's folder, so a
                                       // photo counts only when its folder is among those held
                                       // here.
                                       if (findGallery(uploads->currentGalleryId()))
                                           ++m_photosUploaded;
                                   })
                        << connect(uploads, &GalleryUploadService::runFinished, this, [this] {
                               // A run that added nothing to this project leaves the record, the
                               // lists and the dashboard alone.
                               if (!m_project || m_photosUploaded == 0)
                                   return;
                               Project changed = *m_project;
                               changed.photoCount += m_photosUploaded;
                               // Reset before updateProject, so the next run adds only its own
                               // photos. With 120 photos on record and 3 uploaded, the count
                               // becomes 123 and the tally goes back to 0.
                               m_photosUploaded = 0;
                               updateProject(changed);
                           });
}

void ManageProjectController::showSorry(const std::optional<QString> &message)
{
    // A missing message and an empty one both give the general text, so the dialog is never blank.
    AppDialogs::show({.message = message && !message->isEmpty() ? *message : kSomethingWentWrong,
                      .title = QStringLiteral("Sorry")});
}

// ---- folders

QCoro::Task<> ManageProjectController::fetchAllGalleries(QString projectId)
{
    // projectId is taken by value because the task goes on after its caller has returned. self
    // turns null when the controller is destroyed, which is checked after each wait before a
    // member is touched.
    QPointer<ManageProjectController> self(this);
    ProjectRepository *repository = m_repository;
    // Every load starts again at the first page, so folders from an earlier try are dropped or
    // they would appear twice.
    if (m_project)
        m_project->clearGalleries();
    m_foldersError.clear();
    PageCursor cursor(ApiProjectProvider::galleryPageSize);
    try {
        while (true) {
            // The offset stays put until advance() runs, which happens only after the page has
            // been added.
            const qint64 offset = cursor.offset();
            auto response = co_await repository->getGalleries(projectId, offset);
            if (!self)
                co_return;
            if (response.error || !response.data) {
                // A refusal is not an empty project: the page says so and offers to try again.
                m_foldersError = response.message.value_or(QString());
                if (m_foldersError.isEmpty())
                    m_foldersError = QStringLiteral("The service did not send the folders.");
                // Leaves the loop, not the task: pages that already arrived stay, and the lines
                // after the loop still end the loading state.
                break;
            }
            const QList<Gallery> &page = response.data->results;
            // Added to the project held now, which a change may have replaced meanwhile.
            if (m_project) {
                for (const Gallery &gallery : page)
                    m_project->addGallery(std::make_shared<Gallery>(gallery));
            }
            // Sent for each page, so folders appear as they arrive while m_isLoading is still
            // true.
            Q_EMIT updated();
            // The cursor gets the number of folders received and the service's total, and false
            // from it ends the loop.
            if (!cursor.advance(page.size(), response.data->count))
                break;
        }
    } catch (const TransportError &e) {
        // The failure can arrive after the controller is gone, so the catch needs the same check
        // as the normal path.
        if (!self)
            co_return;
        qCWarning(lcApi).noquote() << "folders not loaded, no answer:" << e.message();
        m_foldersError = QStringLiteral("The service could not be reached.");
    }
    // Success, refusal and transport failure all pass here, which lets reloadFolders start again.
    m_isLoading = false;
    Q_EMIT updated();
}

void ManageProjectController::reloadFolders()
{
    // A second load running beside the first would clear and fill the same lists, so a request
    // made during loading is ignored.
    if (!m_project || m_isLoading)
        return;
    // Set here because fetchAllGalleries only ever switches the flag off. The signal that follows
    // shows the loading state, with the old error gone, before the request starts.
    m_isLoading = true;
    m_foldersError.clear();
    Q_EMIT updated();
    fireAndForget(fetchAllGalleries(projectId()), "loading the project's folders");
}

QCoro::Task<> ManageProjectController::loadEventStatuses()
{
    QPointer<ManageProjectController> self(this);
    ProjectRepository *repository = m_repository;
    try {
        auto response = co_await repository->getEventStatuses();
        if (!self)
            co_return;
        if (response.data && !response.data->results.isEmpty()) {
            // Appends instead of replacing, which fits the single call made by onInit.
            m_eventStatuses.append(response.data->results);
            Q_EMIT updated();
        }
    } catch (const TransportError &e) {
        // Nothing of the controller is used here, so no check of self is needed. The list stays
        // empty and the user sees no dialog.
        qCWarning(lcApi).noquote() << "statuses not loaded, no answer:" << e.message();
    }
}

void ManageProjectController::addFolder(int kind)
{
    if (!m_project)
        return;
    // Converted before the dialog opens, so the callback holds the kind chosen at that moment.
    const GalleryTypes type = galleryTypeFromNumber(kind);
    QPointer<ManageProjectController> self(this);
    AppDialogs::showAddFolderDialog([self, type](const QString &name) {
        if (self)
            fireAndForget(self->createFolder(type, name), "creating a folder");
    });
}

QCoro::Task<> ManageProjectController::createFolder(GalleryTypes kind, QString name)
{
    QPointer<ManageProjectController> self(this);
    ProjectRepository *repository = m_repository;
    const GalleryRequest request{
        .event = projectId(), .name = name, .type = QString::number(galleryTypeNumber(kind))};
    const std::optional<ApiResponse<Gallery>> response = co_await awaitBehindOverlay(
        repository->createGallery(request), QStringLiteral("Creating new folder.."),
        QStringLiteral("the new folder"));
    // An empty optional ends the task without a dialog from here; a response that lacks data goes
    // on to show the service's message.
    if (!self || !response)
        co_return;
    if (!response->data) {
        showSorry(response->message);
        co_return;
    }
    if (m_project) {
        // The folder goes in before the count, because countFolders copies m_project as it then
        // stands. It also sends the updated signal, so none is needed here.
        m_project->addGallery(std::make_shared<Gallery>(*response->data));
        countFolders(+1);
    }
}

void ManageProjectController::renameFolderDialog(const QString &galleryId)
{
    const GalleryPtr gallery = findGallery(galleryId);
    if (!gallery)
        return;
    QPointer<ManageProjectController> self(this);
    // The callback keeps the shared record itself, so the id is still at hand even if the project
    // drops or replaces that record while the dialog is open.
    AppDialogs::showRenameFileDialog(
        gallery->name.value_or(QString()), [self, gallery](const QString &name) {
            if (self)
                fireAndForget(self->renameFolder(gallery, name), "renaming a folder");
        });
}

QCoro::Task<> ManageProjectController::renameFolder(GalleryPtr gallery, QString name)
{
    QPointer<ManageProjectController> self(this);
    ProjectRepository *repository = m_repository;
    const std::optional<ApiResponse<Gallery>> response = co_await awaitBehindOverlay(
        repository->updateGalleryName(gallery->id.value_or(QString()), name),
        QStringLiteral("Renaming folder.."), QStringLiteral("the folder rename"));
    if (!self || !response)
        co_return;
    if (!response->data) {
        showSorry(response->message);
        co_return;
    }
    if (m_project) {
        // The service's record replaces the old one. The number of folders is the same, so the
        // project lists and the dashboard are not told.
        m_project->updateGallery(std::make_shared<Gallery>(*response->data));
        Q_EMIT updated();
    }
}

void ManageProjectController::updateFolder(const Gallery &gallery)
{
    // A folder without an id, or one that is not in this project, is ignored rather than added.
    if (!m_project || !gallery.id || !findGallery(*gallery.id))
        return;
    m_project->updateGallery(std::make_shared<Gallery>(gallery));
    Q_EMIT updated();
}

void ManageProjectController::deleteFolder(const QString &galleryId)
{
    // Looked up only to see that it exists. The callback keeps the id, as the record may be
    // replaced before the user answers.
    const GalleryPtr gallery = findGallery(galleryId);
    if (!gallery)
        return;
    QPointer<ManageProjectController> self(this);
    AppDialogs::show({.message = QStringLiteral("Are you sure you want to delete this gallery?"),
                      .title = QStringLiteral("Are you sure?"),
                      .positiveButtonText = QStringLiteral("Delete"),
                      .negativeButtonText = QStringLiteral("Cancel"),
                      .onClickPositive = [self, galleryId] {
                          if (self)
                              fireAndForget(self->removeFolder(galleryId), "deleting a folder");
                      }});
}

// The folder leaves the page only once the service has deleted it; a refusal keeps it and says
// why.
QCoro::Task<> ManageProjectController::removeFolder(QString galleryId)
{
    QPointer<ManageProjectController> self(this);
    ProjectRepository *repository = m_repository;
    const std::optional<ApiResponse<ServerResponse>> response = co_await awaitBehindOverlay(
        repository->deleteGallery(galleryId), QStringLiteral("Deleting folder.."),
        QStringLiteral("the folder delete"));
    if (!self)
        co_return;
    // Unlike creating or renaming, a missing response also brings up a dialog here, with the
    // general text since there is no message to show.
    if (!response || !response->success) {
        showSorry(response ? response->message : std::nullopt);
        co_return;
    }
    // Found again by id: a rename meanwhile replaced the folder's record.
    if (const GalleryPtr gallery = findGallery(galleryId); gallery && m_project) {
        // Removed before counting, so the copy made in countFolders no longer has the folder.
        m_project->removeGallery(gallery);
        countFolders(-1);
    }
}

void ManageProjectController::openGallery(const QString &galleryId, int kind)
{
    const GalleryPtr gallery = findGallery(galleryId);
    if (!gallery)
        return;
    ManageGalleryController::openGallery(*gallery, galleryTypeFromNumber(kind));
}

// ---- title and status

void ManageProjectController::editTitle()
{
    if (!m_project)
        return;
    // The callback compares with the text shown, not with the stored title. Saving "Untitled
    // Project" unchanged therefore sends nothing, and the placeholder does not become a real
    // title.
    const QString shown = m_project->title.value_or(QStringLiteral("Untitled Project"));
    QPointer<ManageProjectController> self(this);
    AppDialogs::showTextDialog({.title = QStringLiteral("Edit Event Name"),
                                .hintText = QStringLiteral("Event Name"),
                                .initialValue = shown,
                                .emptyErrorText = std::nullopt,
                                .positiveButtonText = QStringLiteral("Save"),
                                .negativeButtonText = QStringLiteral("Cancel"),
                                .onSubmit = [self, shown](const QString &text) {
                                    if (self && text != shown)
                                        fireAndForget(self->updateProjectTitle(text),
                                                      "changing the project title");
                                }});
}

QCoro::Task<> ManageProjectController::updateProjectTitle(QString title)
{
    QPointer<ManageProjectController> self(this);
    ProjectRepository *repository = m_repository;
    const QString id = projectId();
    const std::optional<ApiResponse<Project>> response = co_await awaitBehindOverlay(
        repository->updateProjectTitle(id, title), QStringLiteral("Updating project title..."),
        QStringLiteral("the title change"));
    if (!self || !response)
        co_return;
    // The answer goes through updateProject, which keeps the loaded folders when the returned
    // record has none.
    if (response->data)
        updateProject(response->data);
    else
        showSorry(response->message);
}

void ManageProjectController::openStatusSheet()
{
    openSheet(QStringLiteral("/project/status"), QStringLiteral("StatusSelectSheet.qml"));
}

// One sheet at a time; the sheet reads and calls this controller.
void ManageProjectController::openSheet(const QString &route, const QString &qmlFile)
{
    if (!m_project)
        return;
    // m_openSheet holds a single id, so the previous sheet is closed before its id is overwritten.
    closeSheet();
    QPointer<ManageProjectController> self(this);
    // The properties are read from self when the navigator asks for them, so a destroyed
    // controller gives a null pointer instead of a dangling one.
    m_openSheet = Navigator::instance()->openDialog(
        route, QUrl(QStringLiteral("qrc:/Pivra/") + qmlFile),
        [self](RouteId) {
            return QVariantMap{{QStringLiteral("controller"), QVariant::fromValue(self.data())}};
        },
        RouteKind::Sheet);
}

void ManageProjectController::chooseStatus(int index)
{
    // The sheet closes first, so it goes away even when the choice is out of range or is the
    // current status.
    closeSheet();
    if (!m_project || index < 0 || index >= m_eventStatuses.size())
        return;
    const EventStatus status = m_eventStatuses.at(index);
    // Both sides are optionals when compared. A status without an id therefore equals a project
    // without a status, and no request is sent.
    const std::optional<double> current =
        m_project->status ? std::optional<double>(double(*m_project->status)) : std::nullopt;
    if (status.id == current)
        return;
    fireAndForget(updateProjectStatus(status), "changing the project status");
}

QCoro::Task<> ManageProjectController::updateProjectStatus(EventStatus status)
{
    QPointer<ManageProjectController> self(this);
    ProjectRepository *repository = m_repository;
    const QString id = projectId();
    // Going through qint64 keeps the number plain: 1000000.0 becomes "1000000", where
    // QString::number on the double would give "1e+06". A status without an id is sent as empty
    // text.
    const QString statusId = status.id ? QString::number(qint64(*status.id)) : QString();
    const std::optional<ApiResponse<Project>> response = co_await awaitBehindOverlay(
        repository->updateProjectStatus(id, statusId), QStringLiteral("Updating project status..."),
        QStringLiteral("the status change"));
    if (!self || !response)
        co_return;
    if (response->data)
        updateProject(response->data);
    else
        showSorry(response->message);
}

// ---- project options and delete

void ManageProjectController::openOptionsSheet()
{
    openSheet(QStringLiteral("/project/options"), QStringLiteral("ProjectOptionsSheet.qml"));
}

void ManageProjectController::closeSheet()
{
    // The id is cleared before the navigator is called, so a call to closeSheet during the closing
    // finds NoRoute and does nothing.
    const RouteId sheet = std::exchange(m_openSheet, NoRoute);
    if (sheet != NoRoute)
        Navigator::instance()->closeDialog(sheet);
}

void ManageProjectController::editFromOptions()
{
    // The sheet is closed before the form's page is opened, so it does not stay behind on the
    // stack.
    closeSheet();
    openEditForm();
}

void ManageProjectController::deleteFromOptions()
{
    closeSheet();
    confirmDeleteProject();
}

void ManageProjectController::confirmDeleteProject()
{
    if (!m_project)
        return;
    QPointer<ManageProjectController> self(this);
    AppDialogs::show(
        {.message = QStringLiteral(
             "Are you sure you want to delete this project? This action cannot be undone."),
         .title = QStringLiteral("Delete Project"),
         .positiveButtonText = QStringLiteral("Delete"),
         .negativeButtonText = QStringLiteral("Cancel"),
         .onClickPositive = [self] {
             if (self)
                 fireAndForget(self->deleteProject(), "deleting the project");
         }});
}

QCoro::Task<> ManageProjectController::deleteProject()
{
    if (!m_project)
        co_return;
    QPointer<ManageProjectController> self(this);
    ProjectRepository *repository = m_repository;
    // A full copy, because ProjectController needs the record at the end, when this controller may
    // already be gone.
    const Project project = *m_project;
    const std::optional<ApiResponse<ServerResponse>> response = co_await awaitBehindOverlay(
        repository->deleteProject(project.id.value_or(QString())),
        QStringLiteral("Deleting project.."), QStringLiteral("the project delete"));
    // self is not tested here, unlike in the other tasks: the project is deleted on the service
    // even if the page was closed meanwhile, so the lists still have to be refreshed.
    if (!response)
        co_return;
    if (!response->success) {
        if (self)
            showSorry(response->message);
        co_return;
    }
    // Leave the workspace (this controller goes with it), then bring the home lists up to date.
    const auto top = Navigator::instance()->topPage();
    // Goes back only while the project page is on top; otherwise another screen would be closed.
    // From here on no member is used, since leaving the page can destroy the controller.
    if (self && top && top->name == QStringLiteral("/project"))
        Navigator::instance()->back();
    auto &registry = ServiceRegistry::instance();
    // Both controllers are told when both are registered, unlike in updateProject, where one
    // stands in for the other.
    if (registry.isRegistered<HomeController>())
        fireAndForget(HomeController::to()->refreshHome(), "home refresh");
    if (registry.isRegistered<ProjectController>())
        ProjectController::to()->refreshProjectInListOnDelete(project);
}

// ---- cover image

void ManageProjectController::pickCoverImage()
{
    fireAndForget(pickCoverImageTask(), "choosing a cover image");
}

QCoro::Task<> ManageProjectController::pickCoverImageTask()
{
    QPointer<ManageProjectController> self(this);
    const std::optional<QString> file = co_await FileUtils::pickSingleImage();
    if (!self || !file)
        co_return;
    // Awaited rather than started separately, so choosing and uploading run as one task. self is
    // not used after this wait and needs no further check.
    co_await uploadCoverImage(*file);
}

QCoro::Task<> ManageProjectController::uploadCoverImage(QString filePath)
{
    if (!m_project)
        co_return;
    // A file that cannot be read never becomes a request; the user hears why.
    const QFileInfo info(filePath);
    if (!info.isFile() || !info.isReadable()) {
        Utils::showSnackbar(QStringLiteral("Failed to upload cover image"));
        co_return;
    }
    QPointer<ManageProjectController> self(this);
    ProjectRepository *repository = m_repository;
    const QString id = projectId();
    const std::optional<ApiResponse<Project>> response = co_await awaitBehindOverlay(
        repository->updateProjectCoverImage(id, filePath),
        QStringLiteral("Uploading cover image..."), QStringLiteral("the cover image upload"));
    if (!self || !response)
        co_return;
    // Success is tested, not data. A success without a record reaches updateProject as an empty
    // optional, which leaves the project as it is and shows no error.
    if (response->success)
        updateProject(response->data);
    else
        Utils::showSnackbar(QStringLiteral("Failed to upload cover image"));
}

void ManageProjectController::removeCoverImage()
{
    fireAndForget(removeCoverImageTask(), "removing the cover image");
}

QCoro::Task<> ManageProjectController::removeCoverImageTask()
{
    if (!m_project)
        co_return;
    QPointer<ManageProjectController> self(this);
    ProjectRepository *repository = m_repository;
    const QString id = projectId();
    const std::optional<ApiResponse<Project>> response = co_await awaitBehindOverlay(
        repository->removeProjectCoverImage(id), QStringLiteral("Removing cover image..."),
        QStringLiteral("the cover image removal"));
    if (!self || !response)
        co_return;
    // As with the upload, the page changes only when the answer carries a record; a refusal keeps
    // the old cover and shows a short notice instead of a dialog.
    if (response->success)
        updateProject(response->data);
    else
        Utils::showSnackbar(QStringLiteral("Failed to remove cover image"));
}

} // namespace pivra
