/*
 * Builds the controller of each project route from the argument the route was opened with and puts
 * it in the service registry, handing it over as a unique_ptr, so later lookups there find it.
 */
#include "app/projects/ProjectBindings.h"

#include "app/projects/ManageProjectController.h"
#include "app/projects/ProjectFormController.h"
#include "data/projects/ProjectRepository.h"

namespace pivra {

void ManageProjectBinding::dependencies(const RouteEntry &entry)
{
    ServiceRegistry::instance().put<ManageProjectController>(
        std::make_unique<ManageProjectController>(entry.argument, ProjectRepository::to()));
}

void ProjectFormBinding::dependencies(const RouteEntry &entry)
{
    ServiceRegistry::instance().put<ProjectFormController>(
        std::make_unique<ProjectFormController>(entry.argument, ProjectRepository::to()));
}

} // namespace pivra
