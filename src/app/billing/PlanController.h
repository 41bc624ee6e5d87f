#pragma once

#include "app/billing/PlanListModel.h"
#include "core/Registry.h"
#include "data/billing/Subscription.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pivra {

class BillingRepository;

// The plans on offer, which one is current and which one is highlighted. Highlighting a plan
// is all that selecting does: nothing is sent to the service.
class PlanController : public QObject, public Registrable
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the billing route")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY updated)
    Q_PROPERTY(pivra::PlanListModel *plans READ plans CONSTANT)
    Q_PROPERTY(QString selectedPlanId READ selectedPlanId NOTIFY updated)

public:
    explicit PlanController(BillingRepository *repository, QObject *parent = nullptr);

    // Creation hook: the first load.
    void onInit() override;

    bool isLoading() const { return m_isLoading; }
    PlanListModel *plans() { return &m_plans; }
    QString selectedPlanId() const { return m_selectedPlanId; }
    const std::optional<Subscription> &currentSubscription() const { return m_currentSubscription; }

    Q_INVOKABLE bool isCurrentPlan(const QString &planId) const;
    Q_INVOKABLE bool isPlanSelected(const QString &planId) const;
    Q_INVOKABLE void selectPlan(const QString &planId);

    // The current subscription, then the plans (both through the cache).
    QCoro::Task<> loadPlans();
    Q_INVOKABLE void reload();

Q_SIGNALS:
    void updated();

private:
    std::optional<QString> currentPlanId() const;

    BillingRepository *m_repository; // bound to this controller, which owns it
    PlanListModel m_plans;
    bool m_isLoading = true;
    int m_loadSerial = 0;
    QString m_selectedPlanId;
    std::optional<Subscription> m_currentSubscription;
};

} // namespace pivra
