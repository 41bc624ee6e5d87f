#pragma once

#include "app/navigation/Route.h"

namespace pivra {

// "/project": the workspace controller of the project handed over.
class ManageProjectBinding
{
public:
    static void dependencies(const RouteEntry &entry);
};

// "/project/create" and "/project/edit": a fresh form controller.
class ProjectFormBinding
{
public:
    static void dependencies(const RouteEntry &entry);
};

} // namespace pivra
