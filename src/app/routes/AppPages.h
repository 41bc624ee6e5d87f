#pragma once

#include "app/navigation/Route.h"

#include <QList>

namespace pivra {

// The route table: every route with its screen and its binding. The one place where routes
// are declared.
class AppPages
{
public:
    static QList<RouteDefinition> routes();
};

} // namespace pivra
