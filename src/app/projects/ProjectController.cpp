#include "app/projects/ProjectController.h"

#include "app/navigation/Navigator.h"
#include "app/projects/ManageProjectController.h"
#include "core/Async.h"
#include "core/Logging.h"
#include "data/api/Http.h"
#include "data/projects/ProjectRepository.h"

#include <QPointer>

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

        QList<Project> page;
        bool answered = true;
        try {
            auto response = co_await repository->getList(pageSize, offset);
            if (!self)
                co_return;
            // A failed answer, or one without a page, counts as an empty page.
            if (response.data)
                page = response.data->results;
            else if (!response.success)
                qCWarning(lcApi).noquote()
                    << "project page not loaded:" << response.messageOr(QString());
        } catch (const TransportError &e) {
            if (!self)
                co_return;
            answered = false;
            qCWarning(lcApi).noquote() << "project page not loaded, no answer:" << e.message();
        }
        m_paging.isLoading = false;
        if (!answered || page.isEmpty()) {
            Q_EMIT updated();
            co_return;
        }
        // The list itself lives in the model; the counters move with what the service sent.
        m_paging.count += page.size();
        m_paging.offset += page.size();
        m_model.append(page);
        Q_EMIT updated();

        co_await pivra::delay(g_pagePause);
        if (!self)
            co_return;
    }
}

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

void ProjectController::refreshProjectInListOnDelete(const Project &project)
{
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
