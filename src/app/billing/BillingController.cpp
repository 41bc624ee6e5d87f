/*
 * Fills the billing screen from three independent loads: subscription, plans and recent
 * transactions. Each load raises its own flag, emits updated(), waits for the repository, stores
 * the answer or shows a notice, then lowers the flag and emits again. onInit() starts all three
 * without waiting and accepts cached answers, while refreshBillingData() runs them one after
 * another with a forced read and then emits billingDataRefreshed(). This object can be destroyed
 * during any wait, so a QPointer is tested before members are used again.
 */
#include "app/billing/BillingController.h"

#include "app/kit/Utils.h"
#include "core/Async.h"
#include "data/billing/BillingRepository.h"

#include <QPointer>

namespace pivra {

namespace {
constexpr qint64 recentTransactionCount = 5;

BillingRepository::Read readOf(bool reload)
{
    return reload ? BillingRepository::Read::reload : BillingRepository::Read::cached;
}
} // namespace

// The repository must not be null: it is dereferenced here, and what boundTo() returns is kept in
// its place.
BillingController::BillingController(BillingRepository *repository, QObject *parent)
    : QObject(parent)
    , m_repository(repository->boundTo(this))
{}

void BillingController::onInit()
{
    // None of the three waits for another, so a slow or failed load does not hold up the rest.
    fireAndForget(loadCurrentSubscription(false), "billing subscription load");
    fireAndForget(loadAvailablePlans(false), "billing plan load");
    fireAndForget(loadRecentTransactions(false), "billing transaction load");
}

void BillingController::onNavItemSelected(int index)
{
    // Choosing the current section again emits nothing.
    if (m_selectedSection == index)
        return;
    m_selectedSection = index;
    Q_EMIT updated();
}

void BillingController::showHelp()
{
    Utils::showSnackbar(QStringLiteral("Billing help documentation coming soon"));
}

void BillingController::refresh()
{
    fireAndForget(refreshBillingData(), "billing refresh");
}

QCoro::Task<> BillingController::refreshBillingData()
{
    QPointer<BillingController> self(this);
    // Each load deals with its own failure, so a failed one does not stop those after it, and the
    // closing signal is still sent.
    co_await loadCurrentSubscription(true);
    // A load also returns normally when this object was destroyed during it, so the test is
    // repeated after each one.
    if (!self)
        co_return;
    co_await loadAvailablePlans(true);
    if (!self)
        co_return;
    co_await loadRecentTransactions(true);
    if (!self)
        co_return;
    // Comes last, so that listening sections read again only after all three forced reads have
    // ended.
    Q_EMIT billingDataRefreshed();
}

// Each load ends with its flag cleared, whatever happened.
QCoro::Task<> BillingController::loadCurrentSubscription(bool reload)
{
    QPointer<BillingController> self(this);
    m_subscriptionLoading = true;
    Q_EMIT updated();
    try {
        BillingRepository *repository = m_repository;
        const auto answer = co_await repository->getCurrentSubscription(readOf(reload));
        if (!self)
            co_return;
        if (answer->success && answer->data) {
            m_subscription = answer->data;
            const Subscription &s = *m_subscription;
            // The order counts: three used amounts, then the three limits in the same sequence.
            // Exchanging two entries would set one service's use against another's limit.
            m_usageSummary = {s.aiPhotoSharingUsed,  s.photoSelectionUsed,  s.digitalGalleryUsed,
                              s.aiPhotoSharingLimit, s.photoSelectionLimit, s.digitalGalleryLimit};
        } else {
            // The earlier subscription and usage figures stay, so a failed refresh does not empty
            // them.
            Utils::showSnackbar(answer->messageOr(QStringLiteral("Failed to load subscription")));
        }
    } catch (...) {
        // The report touches no member and is made even if the controller is gone; only the notice
        // depends on it.
        ErrorScope::report(std::current_exception(), "loading the billing subscription");
        if (self)
            Utils::showSnackbar(
                QStringLiteral("An error occurred while loading subscription details"));
    }
    // The handler above also ends up here, possibly with the object gone, so the earlier test does
    // not cover this point.
    if (!self)
        co_return;
    m_subscriptionLoading = false;
    Q_EMIT updated();
}

QCoro::Task<> BillingController::loadAvailablePlans(bool reload)
{
    QPointer<BillingController> self(this);
    m_plansLoading = true;
    Q_EMIT updated();
    try {
        BillingRepository *repository = m_repository;
        const auto answer = co_await repository->getPlans(readOf(reload));
        if (!self)
            co_return;
        // An empty plan list is still a success and replaces the old one; a refusal or missing
        // data keeps the old list and gives a notice.
        if (answer->success && answer->data)
            m_plans = answer->data->results;
        else
            Utils::showSnackbar(
                answer->messageOr(QStringLiteral("Failed to load subscription plans")));
    } catch (...) {
        ErrorScope::report(std::current_exception(), "loading the billing plans");
        if (self)
            Utils::showSnackbar(
                QStringLiteral("An error occurred while loading subscription plans"));
    }
    if (!self)
        co_return;
    // Each load has its own flag, so the plans can stop showing as loading while the other two go
    // on.
    m_plansLoading = false;
    Q_EMIT updated();
}

QCoro::Task<> BillingController::loadRecentTransactions(bool reload)
{
    QPointer<BillingController> self(this);
    m_transactionsLoading = true;
    Q_EMIT updated();
    try {
        BillingRepository *repository = m_repository;
        const auto answer =
            co_await repository->getTransactions(recentTransactionCount, 0, readOf(reload));
        if (!self)
            co_return;
        // The new results replace the list and are not appended, so repeated refreshes do not pile
        // up entries.
        if (answer->success && answer->data)
            m_recentTransactions = answer->data->results;
        else
            Utils::showSnackbar(
                answer->messageOr(QStringLiteral("Failed to load transaction history")));
    } catch (...) {
        ErrorScope::report(std::current_exception(), "loading the billing transactions");
        if (self)
            Utils::showSnackbar(
                QStringLiteral("An error occurred while loading transaction history"));
    }
    if (!self)
        co_return;
    // Reached after success, refusal and exception alike; otherwise the transactions would stay
    // marked as loading.
    m_transactionsLoading = false;
    Q_EMIT updated();
}

} // namespace pivra
