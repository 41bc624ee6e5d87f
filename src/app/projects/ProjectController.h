#pragma once

#include "app/projects/ProjectListModel.h"
#include "core/Registry.h"
#include "data/api/BasePaginationResponse.h"
#include "data/projects/Project.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace pivra {

class ProjectRepository;

// The studio's projects for the Projects section of the home screen. The whole list loads in
// the background, nine projects per request with a pause between requests, until the service
// answers with an empty page; afterwards it changes only through addProject and the two
// refresh operations. Projects created or deleted while pages are still arriving neither show
// twice nor make a later page skip one. Lives as long as the home route.
class ProjectController : public QObject, public Registrable
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the home screen")
    Q_PROPERTY(pivra::ProjectListModel *model READ model CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY updated)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY updated)

public:
    static constexpr qint64 pageSize = 9;

    // Asks through a copy of `repository` bound to this controller: deleting the controller (its
    // route leaving) cancels the page it waits for.
    explicit ProjectController(ProjectRepository *repository, QObject *parent = nullptr);

    // The registered controller, or a new one over ProjectRepository::to().
    static ProjectController *to();

    // The pause between two pages; one second unless a test shortens it.
    static std::chrono::milliseconds pagePause();
    static void setPagePause(std::chrono::milliseconds pause);

    void onInit() override;

    ProjectListModel *model() { return &m_model; }
    const QList<Project> &projects() const { return m_model.projects(); }
    // The paging state: `count` and `offset` are where the next page starts in the service's
    // list: the projects received so far, less the ones deleted here since.
    const BasePaginationResponse<Project> &paging() const { return m_paging; }
    bool isEmpty() const { return m_model.rowCount() == 0; }
    bool isLoading() const { return m_paging.isLoading; }

    // Loads the next page, and the ones after it until a page comes back empty. Does nothing
    // while a page is on its way.
    Q_INVOKABLE void refreshProjects();
    // The running paging, for callers that want to know when it ends.
    QCoro::Task<> loadPages();

    // A project created in the form goes first, without a request.
    void addProject(const std::optional<Project> &project);
    void refreshProjectInListOnUpdate(const Project &project);
    void refreshProjectInListOnDelete(const Project &project);

    // The grid's actions.
    Q_INVOKABLE void openProject(int row);
    Q_INVOKABLE void createProject();

Q_SIGNALS:
    void updated();

private:
    void advancePaging(qsizetype received);
    // A page that did not come: the user is told, with what is shown so far.
    void reportLoadFailure() const;
    // The projects of a page that the list does not hold yet.
    QList<Project> notLoadedYet(const QList<Project> &page) const;

    ProjectRepository *m_repository; // bound to this controller, which owns it
    ProjectListModel m_model;
    BasePaginationResponse<Project> m_paging;
    int m_deletes = 0; // deletes seen, to notice one while a page is on its way
    QSet<QString> m_deletedIds;
};

} // namespace pivra
