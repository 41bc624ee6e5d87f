#include "app/routes/AppPages.h"

namespace pivra {
namespace {

QUrl screen(const char *file)
{
    return QUrl(QStringLiteral("qrc:/Pivra/") + QLatin1String(file));
}

} // namespace

QList<RouteSpec> AppPages::routes()
{
    QList<RouteSpec> routes;

    routes.append({.name = QStringLiteral("/splash"), .screen = screen("SplashView.qml")});

    return routes;
}

} // namespace pivra
