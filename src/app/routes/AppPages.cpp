/*
 * Builds the table that ties each route name to its QML screen, an optional binding function and
 * an optional function that supplies the screen's properties. Building it creates no controller:
 * the entries hold function pointers and lambdas, and a lambda looks its controller up in the
 * service registry when it is called. Most entries follow one pattern, a binding plus a single
 * "controller" property. The others leave out one of the two or set a flag that changes how the
 * page is left.
 */
#include "app/routes/AppPages.h"

#include "app/ai/AiDeliveryBinding.h"
#include "app/ai/AiDeliveryController.h"
#include "app/auth/AuthBindings.h"
#include "app/auth/LoginController.h"
#include "app/billing/BillingBinding.h"
#include "app/billing/BillingController.h"
#include "app/business/BusinessBinding.h"
#include "app/business/BusinessController.h"
#include "app/connectivity/ConnectivityController.h"
#include "app/gallery/ManageGalleryBinding.h"
#include "app/gallery/ManageGalleryController.h"
#include "app/home/HomeBinding.h"
#include "app/home/HomeController.h"
#include "app/projects/ManageProjectController.h"
#include "app/projects/ProjectBindings.h"
#include "app/projects/ProjectFormController.h"
#include "app/splash/SplashBinding.h"

namespace pivra {
namespace {

// Turns "HomeView.qml" into "qrc:/Pivra/HomeView.qml". The name is not checked here, so a misspelt
// or unbundled file shows up when the screen is loaded, not when the table is built.
QUrl screen(const char *file)
{
    return QUrl(QStringLiteral("qrc:/Pivra/") + QLatin1String(file));
}

} // namespace

QList<RouteDefinition> AppPages::routes()
{
    // The entries use designated initializers, which C++ requires in the order the members are
    // declared in RouteDefinition. Members that are left out keep their defaults, so an entry
    // without a binding or a flag is still complete.
    QList<RouteDefinition> routes;

    routes.append({.name = QStringLiteral("/home"),
                   .screen = screen("HomeView.qml"),
                   .binding = &HomeBinding::dependencies,
                   .screenProperties = [](const RouteEntry &) {
                       // The lookup goes by type alone, with no tag, and runs at each call of the
                       // lambda. The controller must therefore be registered by the time the
                       // properties are asked for, not while this table is built.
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
                       // This entry has no binding, so the controller has to be registered by
                       // something other than the route.
                       return QVariantMap{{QStringLiteral("controller"),
                                           QVariant::fromValue(ServiceRegistry::instance().find<ConnectivityController>())}};
                   },
                   .refusesUserBack = true});
    // No screen properties are given here or for "/forgot-password", so neither screen receives a
    // "controller" from this table.
    routes.append({.name = QStringLiteral("/splash"), .screen = screen("SplashView.qml"),
                   .binding = &SplashBinding::dependencies});
    routes.append({.name = QStringLiteral("/forgot-password"),
                   .screen = screen("ForgotPasswordView.qml"),
                   .binding = &ForgotPasswordBinding::dependencies});

    routes.append({.name = QStringLiteral("/project"),
                   .screen = screen("ManageProjectView.qml"),
                   .binding = &ManageProjectBinding::dependencies,
                   .screenProperties = [](const RouteEntry &) {
                       return QVariantMap{{QStringLiteral("controller"),
                                           QVariant::fromValue(ServiceRegistry::instance().find<ManageProjectController>())}};
                   }});
    // Creating and editing share one form; "/project/edit" carries the project.
    for (const QString &name : {QStringLiteral("/project/create"), QStringLiteral("/project/edit")}) {
        // Both names get the same screen, binding and lookup. The controller tells the modes apart
        // by the route's argument: a Project means editing, anything else means creating. A change
        // to this entry therefore affects both modes.
        routes.append({.name = name,
                       .screen = screen("ProjectFormView.qml"),
                       .binding = &ProjectFormBinding::dependencies,
                       .screenProperties = [](const RouteEntry &) {
                           return QVariantMap{{QStringLiteral("controller"),
                                               QVariant::fromValue(ServiceRegistry::instance().find<ProjectFormController>())}};
                       }});
    }

    // The name comes from the controller's own constant, so the table and any code that uses that
    // constant for navigation cannot drift apart. The viewer's entry below does the same.
    routes.append({.name = QString::fromLatin1(ManageGalleryController::routeName),
                   .screen = screen("ManageGalleryView.qml"),
                   .binding = &ManageGalleryBinding::dependencies,
                   .screenProperties = [](const RouteEntry &) {
                       return QVariantMap{{QStringLiteral("controller"),
                                           QVariant::fromValue(ServiceRegistry::instance().find<ManageGalleryController>())}};
                   }});
    // The full-screen viewer, a page over the gallery screen that browses one of its lists; the
    // window's close button closes it first.
    routes.append({.name = QString::fromLatin1(ManageGalleryController::viewerRouteName),
                   .screen = screen("FullScreenImageViewer.qml"),
                   .screenProperties = &FullScreenImageViewerRoute::screenProperties,
                   .closesBeforeWindow = true});

    routes.append({.name = QStringLiteral("/billing"),
                   .screen = screen("BillingView.qml"),
                   .binding = &BillingBinding::dependencies,
                   .screenProperties = [](const RouteEntry &) {
                       return QVariantMap{{QStringLiteral("controller"),
                                           QVariant::fromValue(ServiceRegistry::instance().find<BillingController>())}};
                   }});

    routes.append({.name = QStringLiteral("/business"),
                   .screen = screen("BusinessView.qml"),
                   .binding = &BusinessBinding::dependencies,
                   .screenProperties = [](const RouteEntry &) {
                       return QVariantMap{{QStringLiteral("controller"),
                                           QVariant::fromValue(ServiceRegistry::instance().find<BusinessController>())}};
                   }});

    routes.append({.name = QStringLiteral("/ai-delivery"),
                   .screen = screen("AiDeliveryView.qml"),
                   .binding = &AiDeliveryBinding::dependencies,
                   .screenProperties = [](const RouteEntry &) {
                       return QVariantMap{{QStringLiteral("controller"),
                                           QVariant::fromValue(ServiceRegistry::instance().find<AiDeliveryController>())}};
                   }});

    return routes;
}

} // namespace pivra
