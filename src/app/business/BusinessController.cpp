/*
 * Drives the business screen: it reads the current business, keeps the selected section and hands
 * the section controllers to QML. A successful read is stored first and then announced by
 * businessLoaded, which BusinessDetailsController uses to update its record. That controller
 * reports edits back through noteBusinessChanged, and onClose turns the report into a refresh of
 * the dashboard.
 */
#include "app/business/BusinessController.h"

#include "app/business/BusinessDetailsController.h"
#include "app/business/TeamManagementController.h"
#include "app/home/HomeController.h"
#include "app/kit/Utils.h"
#include "core/Async.h"
#include "core/Logging.h"
#include "data/business/BusinessRepository.h"

#include <QJSEngine>
#include <QPointer>

namespace pivra {

BusinessController::BusinessController(BusinessRepository *repository, QObject *parent)
    : QObject(parent)
    , m_repository(repository->boundTo(this))
{}

BusinessController *BusinessController::to()
{
    return ServiceRegistry::instance().findOrPut<BusinessController>(
        [] { return std::make_unique<BusinessController>(BusinessRepository::to()); });
}

void BusinessController::onInit()
{
    fireAndForget(loadCurrentBusiness(), "loading the business");
}

void BusinessController::onClose()
{
    auto &registry = ServiceRegistry::instance();
    // Without a registered HomeController there is no dashboard to refresh, and a visit that
    // changed nothing causes no extra read.
    if (m_businessChanged && registry.isRegistered<HomeController>())
        fireAndForget(registry.find<HomeController>()->refreshHome(), "home refresh");
}

void BusinessController::refreshBusiness()
{
    fireAndForget(refreshBusinessTask(), "refreshing the business");
}

QCoro::Task<> BusinessController::refreshBusinessTask()
{
    co_await loadCurrentBusiness();
}

QCoro::Task<> BusinessController::loadCurrentBusiness()
{
    // Watches for the controller being destroyed during the wait, for instance when the user
    // leaves the screen.
    QPointer<BusinessController> self(this);
    m_isLoading = true;
    Q_EMIT loadingChanged();
    try {
        BusinessRepository *repository = m_repository;
        const ApiResponse<Business> response = co_await repository->getCurrentBusiness(true);
        if (!self)
            co_return;
        if (response.success && response.data) {
            // Stored before the signal, because listeners read currentBusiness in their handler. A
            // failed read leaves the previous business in place and emits no businessLoaded.
            m_currentBusiness = response.data;
            Q_EMIT businessLoaded();
        } else {
            Utils::showSnackbar(response.messageOr(QStringLiteral("Failed to load business")));
        }
    } catch (...) {
        ErrorScope::report(std::current_exception(), "loading the business");
        if (self)
            Utils::showSnackbar(QStringLiteral("An error occurred while loading business details"));
    }
    if (!self)
        co_return;
    // Success, refusal and exception all arrive here, so the loading state ends in each case.
    m_isLoading = false;
    Q_EMIT loadingChanged();
}

void BusinessController::onNavItemSelected(int index)
{
    if (index == m_selectedSection)
        return;
    m_selectedSection = index;
    Q_EMIT selectedSectionChanged();
}

void BusinessController::showHelp()
{
    Utils::showSnackbar(QStringLiteral("Help documentation coming soon"));
}

// The registry owns the section controllers: QML must never collect them.
template <class T> static T *keptByRegistry(T *controller)
{
    // A QObject without a parent that an invokable method returns would otherwise belong to the
    // JavaScript engine, which could delete it while the registry still holds it.
    QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
    return controller;
}

BusinessDetailsController *BusinessController::detailsController()
{
    // Relies on the factory that BusinessBinding registers; the first call creates the controller.
    return keptByRegistry(ServiceRegistry::instance().find<BusinessDetailsController>());
}

TeamManagementController *BusinessController::teamController()
{
    return keptByRegistry(ServiceRegistry::instance().find<TeamManagementController>());
}

} // namespace pivra
