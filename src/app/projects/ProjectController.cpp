#include "app/projects/ProjectController.h"

#include "app/navigation/Navigator.h"
#include "app/projects/ManageProjectController.h"
#include "core/Async.h"
#include "core/Logging.h"
#include "core/UserNotifier.h"
#include "data/api/Http.h"
#include "data/projects/ProjectRepository.h"

#include <QPointer>

#include <algorithm>

namespace pivra {

namespace {
std::chrono::milliseconds g_pagePause = std::chrono::seconds(1);
} // namespace

ProjectController::ProjectController(ProjectRepository *repository, QObject *parent)
    : QObject(parent)
    , m_repository(repository ? repository->boundTo(this) : nullptr)
{
    m_paging.limit = pageSize;
}

ProjectController *ProjectController::to()
{
    return ServiceRegistry::instance().findOrPut<ProjectController>(
        [] { return std::make_unique<ProjectController>(ProjectRepository::to()); });
}

std::chrono::milliseconds ProjectController::pagePause()
{
    return g_pagePause;
}

void ProjectController::setPagePause(std::chrono::milliseconds pause)
{
    g_pagePause = pause;
}

void ProjectController::onInit()
{
    m_paging.isLoading = false;
    refreshProjects();
}

void ProjectController::refreshProjects()
{
    if (m_paging.isLoading)
        return;
    fireAndForget(loadPages(), "loading the project list");
}

QCoro::Task<> ProjectController::loadPages()
{
    QPointer<ProjectController> self(this);
    ProjectRepository *repository = m_repository;
    while (!m_paging.isLoading) {
        m_paging.isLoading = true;
        Q_EMIT updated();
        const qint64 offset = m_paging.nextOffset();
        const int deletesBefore = m_deletes;

        std::optional<QList<Project>> page; // absent when the service gave no page
        try {
            auto response = co_await repository->getList(pageSize, offset);
            if (!self)
                co_return;
            if (response.data)
                page = response.data->results;
            else if (!response.success)
                qCWarning(lcApi).noquote()
                    << "project page not loaded:" << response.messageOr(QString());
        } catch (const TransportError &e) {
            if (!self)
                co_return;
            qCWarning(lcApi).noquote() << "project page not loaded, no answer:" << e.message();
        }
        m_paging.isLoading = false;
        // A delete while the page was on its way may have moved the list under it, one way or
        // the other: the page is asked for again from where the deletes left the counters.
        if (page && m_deletes != deletesBefore)
            continue;
        // A failure, like an empty page, ends the paging; the user hears of it, since the grid
        // alone would look as if the studio had no (further) projects.
        if (!page) {
            reportLoadFailure();
            Q_EMIT updated();
            co_return;
        }
        if (page->isEmpty()) {
            Q_EMIT updated();
            co_return;
        }
        // The counters follow the service's list; a card it repeats (a project created here
        // meanwhile moved the list) is not shown twice.
        advancePaging(page->size());
        m_model.append(notLoadedYet(*page));
        Q_EMIT updated();

        co_await pivra::delay(g_pagePause);
        if (!self)
            co_return;
    }
}

void ProjectController::reportLoadFailure() const
{
    auto &registry = ServiceRegistry::instance();
    if (!registry.isRegistered<UserNotifier>())
        return;
    registry.find<UserNotifier>()->showWarning(
        m_model.rowCount() == 0 ? QStringLiteral("The projects could not be loaded.")
                                : QStringLiteral("Not every project could be loaded."));
}

void ProjectController::advancePaging(qsizetype received)
{
    m_paging.count = std::max<qint64>(0, m_paging.count + received);
    m_paging.offset = std::max<qint64>(0, m_paging.offset + received);
}

QList<Project> ProjectController::notLoadedYet(const QList<Project> &page) const
{
    QList<Project> fresh;
    for (const Project &project : page) {
        const bool deleted = project.id && m_deletedIds.contains(*project.id);
        if (!deleted && m_model.indexOf(project.id) < 0)
            fresh.append(project);
    }
    return fresh;
}

// A project created here is also the newest on the service, so the next page repeats one card,
// which is not shown twice; the counters stay, as nothing is skipped.
void ProjectController::addProject(const std::optional<Project> &project)
{
    if (!project)
        return;
    m_model.prepend(*project);
    Q_EMIT updated();
}

void ProjectController::refreshProjectInListOnUpdate(const Project &project)
{
    const int row = m_model.indexOf(project.id);
    if (row < 0)
        return;
    m_model.replace(row, project);
    Q_EMIT updated();
}

// The service's list is one shorter: counting one less keeps the next page from skipping the
// project that moved into the gap (counting one too few only repeats a card, which is not shown
// twice).
void ProjectController::refreshProjectInListOnDelete(const Project &project)
{
    ++m_deletes;
    // A page that left before the delete may still bring it.
    if (project.id)
        m_deletedIds.insert(*project.id);
    advancePaging(-1);
    const int row = m_model.indexOf(project.id);
    if (row < 0)
        return;
    m_model.remove(row);
    Q_EMIT updated();
}

void ProjectController::openProject(int row)
{
    if (row < 0 || row >= m_model.projects().size()) {
        qCWarning(lcUi) << "no project at row" << row;
        return;
    }
    ManageProjectController::openProject(m_model.projects().at(row));
}

void ProjectController::createProject()
{
    Navigator::instance()->toNamed(QStringLiteral("/project/create"));
}

} // namespace pivra
