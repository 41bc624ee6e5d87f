/*
 * Loads the current subscription and then the plans, and keeps the list model's current and
 * highlighted marks in step with them. A load can be started again while an earlier one is still
 * waiting, so each takes a serial number and only the newest may change the state. Ids reach the
 * model through its setters, and updated tells the screen about loading and highlight changes.
 */
#include "app/billing/PlanController.h"

#include "app/kit/Utils.h"
#include "core/Async.h"
#include "data/billing/BillingRepository.h"

#include <QPointer>

namespace pivra {

PlanController::PlanController(BillingRepository *repository, QObject *parent)
    : QObject(parent)
    , m_repository(repository->boundTo(this))
{}

void PlanController::onInit()
{
    fireAndForget(loadPlans(), "plan load");
}

void PlanController::reload()
{
    fireAndForget(loadPlans(), "plan load");
}

std::optional<QString> PlanController::currentPlanId() const
{
    return m_currentSubscription ? m_currentSubscription->planId : std::nullopt;
}

bool PlanController::isCurrentPlan(const QString &planId) const
{
    // Without a current plan the optional is empty and equals no id, not even an empty one.
    return currentPlanId() == planId;
}

bool PlanController::isPlanSelected(const QString &planId) const
{
    return m_selectedPlanId == planId;
}

void PlanController::selectPlan(const QString &planId)
{
    if (m_selectedPlanId == planId)
        return;
    m_selectedPlanId = planId;
    // The highlight is held twice, here for the property and in the model for its rows, so both
    // must change together.
    m_plans.setSelectedPlanId(planId);
    Q_EMIT updated();
}

QCoro::Task<> PlanController::loadPlans()
{
    QPointer<PlanController> self(this);
    // If a reload starts while load 1 waits, the serial becomes 2; load 1 then finds 1 != 2 and
    // drops its answers.
    const int serial = ++m_loadSerial;
    m_isLoading = true;
    Q_EMIT updated();
    try {
        BillingRepository *repository = m_repository;
        const auto subscription = co_await repository->getCurrentSubscription();
        if (!self)
            co_return;
        // Without a current subscription (a failed read) no plan is current.
        if (serial == m_loadSerial) {
            m_currentSubscription = subscription->success ? subscription->data : std::nullopt;
            m_plans.setCurrentPlanId(currentPlanId().value_or(QString()));
            // Each load that finds a current plan moves the highlight back to it, replacing what
            // the user picked.
            if (const auto id = currentPlanId())
                selectPlan(*id);
        }
        const auto page = co_await repository->getPlans();
        if (!self)
            co_return;
        if (serial == m_loadSerial) {
            if (page->success && page->data) {
                m_plans.setPlans(page->data->results);
                // Repeated because the user may have highlighted another plan during the second
                // wait. Without a current plan an existing highlight stays, and the first plan is
                // taken only when there is none.
                if (const auto id = currentPlanId())
                    selectPlan(*id);
                else if (!m_plans.plans().isEmpty() && m_selectedPlanId.isEmpty())
                    selectPlan(m_plans.plans().first().id);
            } else {
                // The plans from an earlier load stay in the list.
                Utils::showSnackbar(
                    page->messageOr(QStringLiteral("Failed to load available plans")));
            }
        }
    } catch (...) {
        ErrorScope::report(std::current_exception(), "loading the plans");
        if (self && serial == m_loadSerial)
            Utils::showSnackbar(QStringLiteral("An error occurred while loading available plans"));
    }
    // A superseded load leaves isLoading alone, since the newer one is still running and will
    // clear it.
    if (!self || serial != m_loadSerial)
        co_return;
    m_isLoading = false;
    Q_EMIT updated();
}

} // namespace pivra
