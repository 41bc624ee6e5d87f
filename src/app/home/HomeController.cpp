#include "app/home/HomeController.h"

#include "app/auth/AuthController.h"
#include "app/kit/AppDialogs.h"
#include "app/navigation/Navigator.h"
#include "core/Async.h"
#include "core/Logging.h"

namespace pivra {

HomeController::HomeController(QObject *parent)
    : QObject(parent)
{}

HomeController *HomeController::to()
{
    return ServiceRegistry::instance().findOrPut<HomeController>(
        [] { return std::make_unique<HomeController>(); });
}

void HomeController::onNavigationUpdate(HomeNavigationItem item)
{
    switch (item) {
    case HomeNavigationItem::business:
        // A route that is not in this build yet is logged by the navigator; the rail stays.
        Navigator::instance()->toNamed(QStringLiteral("/business"));
        return;
    case HomeNavigationItem::billing:
        Navigator::instance()->toNamed(QStringLiteral("/billing"));
        return;
    default:
        break;
    }
    m_selectedItem = item;
    Q_EMIT updated();
}

void HomeController::onNavigationUpdate(int index)
{
    if (index < int(HomeNavigationItem::home) || index > int(HomeNavigationItem::settings)) {
        qCWarning(lcUi) << "no home destination at index" << index;
        return;
    }
    onNavigationUpdate(HomeNavigationItem(index));
}

void HomeController::goToProjects()
{
    onNavigationUpdate(HomeNavigationItem::projects);
}

void HomeController::logOut()
{
    AppDialogs::show({.message = QStringLiteral("Are you sure you want to log out?"),
                      .title = QStringLiteral("Log Out?"),
                      .positiveButtonText = QStringLiteral("Logout"),
                      .negativeButtonText = QStringLiteral("Cancel"),
                      .onClickPositive = [] {
                          fireAndForget(AuthController::to()->logout(), "sign-out");
                      }});
}

} // namespace pivra
