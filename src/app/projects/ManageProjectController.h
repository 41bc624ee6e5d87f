#pragma once

#include "core/Registry.h"
#include "data/projects/Gallery.h"
#include "data/projects/Project.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pivra {

class ProjectRepository;

// The open project of the workspace ("/project"): the project with its folders sorted by kind,
// the statuses the status sheet offers, the page chosen in the side navigation, and every
// project-level action (title, status, cover image, edit, delete, folders).
//
// The record held here keeps the folders loaded for it: a project record from the service
// carries no folders, so when a change replaces the record the loaded folders move over to the
// new one. The folder pages and the AI delivery screens read them from here.
class ManageProjectController : public QObject, public Registrable
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the project route")
    Q_PROPERTY(bool hasProject READ hasProject NOTIFY updated)
    Q_PROPERTY(QVariantMap project READ projectDisplay NOTIFY updated)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY updated)
    Q_PROPERTY(int selectedNavIndex READ selectedNavIndex NOTIFY selectedNavIndexChanged)
    // [{id, name}] of the statuses, and the index of the project's own (-1 when none).
    Q_PROPERTY(QVariantList eventStatuses READ eventStatusList NOTIFY updated)
    Q_PROPERTY(int currentStatusIndex READ currentStatusIndex NOTIFY updated)
    // [{id, name}] of the folders of each kind, in list order.
    Q_PROPERTY(QVariantList digitalFolders READ digitalFolders NOTIFY updated)
    Q_PROPERTY(QVariantList photoSelectionFolders READ photoSelectionFolders NOTIFY updated)
    Q_PROPERTY(QVariantList aiFolders READ aiFolders NOTIFY updated)
    // Why the folders could not be loaded; empty when they were (or are being) loaded.
    Q_PROPERTY(QString foldersError READ foldersError NOTIFY updated)
    Q_PROPERTY(QString digitalGalleryShareUrl READ getDigitalGalleryShareUrl NOTIFY updated)
    Q_PROPERTY(QString photoSelectionShareUrl READ getPhotoSelectionShareUrl NOTIFY updated)

public:
    static constexpr int aiDeliveryNavIndex = 3;

    // `argument` is the route's argument: a Project, or anything else when the route was
    // opened without one. Requests go through a copy of `repository` bound to this controller,
    // so leaving the workspace cancels them.
    ManageProjectController(const QVariant &argument, ProjectRepository *repository,
                            QObject *parent = nullptr);

    static ManageProjectController *to();
    // Opens the workspace of `project`.
    static void openProject(const Project &project);

    void onInit() override;

    bool hasProject() const { return m_project.has_value(); }
    const std::optional<Project> &project() const { return m_project; }
    QVariantMap projectDisplay() const;
    bool isLoading() const { return m_isLoading; }
    int selectedNavIndex() const { return m_selectedNavIndex; }
    QString foldersError() const { return m_foldersError; }
    const QList<EventStatus> &eventStatuses() const { return m_eventStatuses; }
    QVariantList eventStatusList() const;
    int currentStatusIndex() const;
    QVariantList digitalFolders() const { return folderList(GalleryTypes::digitalGallery); }
    QVariantList photoSelectionFolders() const { return folderList(GalleryTypes::photoSelectionGallery); }
    QVariantList aiFolders() const { return folderList(GalleryTypes::aiGallery); }
    // The project's folders of one kind.
    QList<GalleryPtr> galleriesOf(GalleryTypes kind) const;

    // The gallery site's root, "gallery/" or "selection/", the project's id and "/".
    Q_INVOKABLE QString getDigitalGalleryShareUrl() const;
    Q_INVOKABLE QString getPhotoSelectionShareUrl() const;

    // Side navigation: 3 opens the AI delivery screen and changes nothing else.
    Q_INVOKABLE void onNavItemSelected(int index);
    Q_INVOKABLE void openEditForm();
    Q_INVOKABLE void showHelp();

    // Takes a changed project: it replaces the held one (keeping the loaded folders), and the
    // home screen's lists are brought up to date.
    void updateProject(const std::optional<Project> &project);

    // --- title and status
    // The "Edit Event Name" dialog; a changed text is sent.
    Q_INVOKABLE void editTitle();
    Q_INVOKABLE void openStatusSheet();
    // A row of the status sheet: closes the sheet, then sends the status when it differs.
    Q_INVOKABLE void chooseStatus(int index);
    QCoro::Task<> updateProjectTitle(QString title);
    QCoro::Task<> updateProjectStatus(EventStatus status);

    // --- project options, delete
    Q_INVOKABLE void openOptionsSheet();
    Q_INVOKABLE void editFromOptions();
    Q_INVOKABLE void deleteFromOptions();
    // The confirmation; "Delete" deletes.
    Q_INVOKABLE void confirmDeleteProject();
    QCoro::Task<> deleteProject();
    // Closes the sheet this controller opened, if it is still open.
    Q_INVOKABLE void closeSheet();

    // --- cover image
    Q_INVOKABLE void pickCoverImage();
    QCoro::Task<> pickCoverImageTask();
    QCoro::Task<> uploadCoverImage(QString filePath);
    Q_INVOKABLE void removeCoverImage();
    QCoro::Task<> removeCoverImageTask();

    // --- folders (by id, as the folder page knows them)
    Q_INVOKABLE void addFolder(int kind);
    Q_INVOKABLE void renameFolderDialog(const QString &galleryId);
    Q_INVOKABLE void deleteFolder(const QString &galleryId);
    // Opens the gallery screen of the folder, as a folder of the page's kind.
    Q_INVOKABLE void openGallery(const QString &galleryId, int kind);
    QCoro::Task<> createFolder(GalleryTypes kind, QString name);
    QCoro::Task<> renameFolder(GalleryPtr gallery, QString name);
    // A folder changed on its gallery screen: the copy held here takes the new values, so the
    // gallery opens with them next time.
    void updateFolder(const Gallery &gallery);
    // Sends the delete and waits for it; the folder goes only when the service deleted it.
    QCoro::Task<> removeFolder(QString galleryId);

    // Ends when the folders have been loaded (or their loading stopped).
    QCoro::Task<> fetchAllGalleries(QString projectId);
    // Loads the folders again after a failed load ("Try again").
    Q_INVOKABLE void reloadFolders();

Q_SIGNALS:
    void updated();
    void selectedNavIndexChanged();

private:
    QVariantList folderList(GalleryTypes kind) const;
    GalleryPtr findGallery(const QString &galleryId) const;
    QString projectId() const;
    void countFolders(int change);
    void followUploads();
    void openSheet(const QString &route, const QString &qmlFile);
    QCoro::Task<> loadEventStatuses();
    static void showSorry(const std::optional<QString> &message);

    ProjectRepository *m_repository; // bound to this controller, which owns it
    std::optional<Project> m_project;
    bool m_isLoading = true;
    QString m_foldersError;
    QList<QMetaObject::Connection> m_uploadConnections;
    qint64 m_photosUploaded = 0; // to this project's folders, in the run going on
    int m_selectedNavIndex = 0;
    QList<EventStatus> m_eventStatuses;
    RouteId m_openSheet = NoRoute;
};

} // namespace pivra
