/*
 * Sets up the billing controllers and gives QML a way to reach them. dependencies() creates the
 * BillingController and registers a factory for each section; a factory runs makeSection(), which
 * ties the section's re-read method to the billingDataRefreshed signal. The BillingLookup getters
 * go through registered(), whose find() sets off the factory the first time. A section that was
 * never looked up is therefore not built and not told of refreshes.
 */
#include "app/billing/BillingBinding.h"

#include "app/billing/BillingController.h"
#include "app/billing/PlanController.h"
#include "app/billing/SubscriptionController.h"
#include "app/billing/TransactionController.h"
#include "data/billing/BillingRepository.h"

#include <QJSEngine>

namespace pivra {

namespace {
// A section controller over the registered repository that reads again after the screen's
// refresh has stored fresh answers.
template <class Controller> std::unique_ptr<Controller> makeSection(void (Controller::*reread)())
{
    auto controller = std::make_unique<Controller>(BillingRepository::to());
    auto &registry = ServiceRegistry::instance();
    // Without a BillingController the section is still built, only unconnected.
    if (registry.isRegistered<BillingController>()) {
        // Qt drops this connection when either object is destroyed, so neither side has to
        // disconnect.
        QObject::connect(registry.find<BillingController>(),
                         &BillingController::billingDataRefreshed, controller.get(), reread);
    }
    return controller;
}

template <class T> T *registered()
{
    auto &registry = ServiceRegistry::instance();
    // QML receives null while the controller is not registered and has to allow for that.
    if (!registry.isRegistered<T>())
        return nullptr;
    T *object = registry.find<T>();
    // QML must never collect a controller the registry owns.
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}
} // namespace

void BillingBinding::dependencies(const RouteEntry &)
{
    auto &registry = ServiceRegistry::instance();
    // Put in place before the section factories, so that makeSection() finds it when one of them
    // runs.
    registry.put<BillingController>(std::make_unique<BillingController>(BillingRepository::to()));
    registry.lazyPut<SubscriptionController>(
        [] { return makeSection<SubscriptionController>(&SubscriptionController::reload); });
    registry.lazyPut<PlanController>(
        [] { return makeSection<PlanController>(&PlanController::reload); });
    // The re-read method is passed in because its name differs: requestRefresh() here, reload() in
    // the other two.
    registry.lazyPut<TransactionController>(
        [] { return makeSection<TransactionController>(&TransactionController::requestRefresh); });
}

BillingLookup::BillingLookup(QObject *parent)
    : QObject(parent)
{}

BillingLookup *BillingLookup::create(QQmlEngine *, QJSEngine *)
{
    return new BillingLookup; // stateless; QML owns this small facade
}

SubscriptionController *BillingLookup::subscriptionController()
{
    return registered<SubscriptionController>();
}

PlanController *BillingLookup::planController()
{
    return registered<PlanController>();
}

TransactionController *BillingLookup::transactionController()
{
    return registered<TransactionController>();
}

} // namespace pivra
