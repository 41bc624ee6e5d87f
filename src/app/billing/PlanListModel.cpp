/*
 * Presents the plans as list rows for QML and works out each card's texts when a role is read. The
 * current and highlighted plans are remembered by id, not by row, so the marks survive a new list
 * and may be set before the plans arrive. Replacing the plans resets the model, while moving a
 * mark signals just the affected rows.
 */
#include "app/billing/PlanListModel.h"

#include "app/billing/BillingText.h"
#include "app/billing/BillingViews.h"

namespace pivra {

PlanListModel::PlanListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int PlanListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent reports 0.
    return parent.isValid() ? 0 : int(m_plans.size());
}

QVariant PlanListModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid, out-of-range and foreign indexes, which keeps the at() below within the
    // list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Plan &plan = m_plans.at(index.row());
    switch (role) {
    case PlanIdRole:
        return plan.id;
    case NameRole:
        return plan.name;
    case PriceTextRole:
        return BillingText::price(plan.price);
    case PeriodTextRole:
        return QStringLiteral("/ ") + BillingText::period(plan.billingCycle);
    case TargetAudienceRole:
        return plan.targetAudience;
    case PopularRole:
        return BillingText::isPopularPlan(plan.name);
    case CurrentRole:
        // An empty id means that no plan is marked; without this test a plan with an empty id
        // would match it.
        return !m_currentPlanId.isEmpty() && plan.id == m_currentPlanId;
    case SelectedRole:
        return !m_selectedPlanId.isEmpty() && plan.id == m_selectedPlanId;
    case FeaturesRole: {
        QVariantList features;
        // Each row is wrapped in a QVariant so that QML can read its properties from a plain list.
        for (const PlanFeature &feature : PlanFeature::of(plan))
            features.append(QVariant::fromValue(feature));
        return features;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> PlanListModel::roleNames() const
{
    return {{PlanIdRole, "planId"},
            {NameRole, "name"},
            {PriceTextRole, "priceText"},
            {PeriodTextRole, "periodText"},
            {TargetAudienceRole, "targetAudience"},
            {PopularRole, "popular"},
            {CurrentRole, "current"},
            {SelectedRole, "selected"},
            {FeaturesRole, "features"}};
}

void PlanListModel::setPlans(QList<Plan> plans)
{
    // Compared before the move below replaces the old list.
    const bool countChanges = plans.size() != m_plans.size();
    beginResetModel();
    m_plans = std::move(plans);
    endResetModel();
    // Sent after the reset, so a binding that reads count again gets the new size.
    if (countChanges)
        Q_EMIT countChanged();
}

void PlanListModel::setCurrentPlanId(const QString &planId)
{
    changeMark(m_currentPlanId, planId, CurrentRole);
}

void PlanListModel::setSelectedPlanId(const QString &planId)
{
    changeMark(m_selectedPlanId, planId, SelectedRole);
}

void PlanListModel::changeMark(QString &mark, const QString &planId, int role)
{
    if (mark == planId)
        return;
    // Copied before the overwrite, because the row that loses the mark must be redrawn too.
    const QString previous = mark;
    mark = planId;
    for (int row = 0; row < m_plans.size(); ++row) {
        const QString &id = m_plans.at(row).id;
        // With plans a, b and c, moving the mark from a to b signals rows 0 and 1 and leaves row 2
        // alone. Only the given role is named, so views need not read the others again.
        if (id == previous || id == planId)
            Q_EMIT dataChanged(index(row), index(row), {role});
    }
}

} // namespace pivra
