#include "app/routes/AppPages.h"

#include "app/auth/AuthBindings.h"
#include "app/auth/LoginController.h"
#include "app/connectivity/ConnectivityController.h"
#include "app/home/HomeBinding.h"
#include "app/home/HomeController.h"
#include "app/splash/SplashBinding.h"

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

    routes.append({.name = QStringLiteral("/home"),
                   .screen = screen("HomeView.qml"),
                   .binding = &HomeBinding::dependencies,
                   .screenProperties = [](const RouteEntry &) {
                       return QVariantMap{{QStringLiteral("controller"),
                                           QVariant::fromValue(ServiceRegistry::instance().find<HomeController>())}};
                   }});
    routes.append({.name = QStringLiteral("/login"),
                   .screen = screen("LoginView.qml"),
                   .binding = &LoginBinding::dependencies,
                   .screenProperties = [](const RouteEntry &) {
                       return QVariantMap{{QStringLiteral("controller"),
                                           QVariant::fromValue(ServiceRegistry::instance().find<LoginController>())}};
                   }});
    // Left only when the connection comes back; the window's back action starts a check.
    routes.append({.name = QStringLiteral("/no-connectivity"),
                   .screen = screen("NoConnectivityView.qml"),
                   .screenProperties = [](const RouteEntry &) {
                       return QVariantMap{{QStringLiteral("controller"),
                                           QVariant::fromValue(ServiceRegistry::instance().find<ConnectivityController>())}};
                   },
                   .refusesUserBack = true});
    routes.append({.name = QStringLiteral("/splash"), .screen = screen("SplashView.qml"),
                   .binding = &SplashBinding::dependencies});
    routes.append({.name = QStringLiteral("/forgot-password"),
                   .screen = screen("ForgotPasswordView.qml"),
                   .binding = &ForgotPasswordBinding::dependencies});

    return routes;
}

} // namespace pivra
