#pragma once

#include "data/billing/Plan.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace pivra {

// The plans on offer, one row per plan, with the texts a plan card shows and whether the plan
// is the current one and the highlighted one.
class PlanListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the plan controller")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role
    {
        PlanIdRole = Qt::UserRole + 1,
        NameRole,
        PriceTextRole,
        PeriodTextRole,
        TargetAudienceRole,
        PopularRole,
        CurrentRole,
        SelectedRole,
        FeaturesRole, // a list of PlanFeature
    };
    Q_ENUM(Role)

    explicit PlanListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Plan> &plans() const { return m_plans; }
    void setPlans(QList<Plan> plans);
    // Only the rows whose marks change are redrawn.
    void setCurrentPlanId(const QString &planId);
    void setSelectedPlanId(const QString &planId);

Q_SIGNALS:
    void countChanged();

private:
    void changeMark(QString &mark, const QString &planId, int role);

    QList<Plan> m_plans;
    QString m_currentPlanId;
    QString m_selectedPlanId;
};

} // namespace pivra
