#pragma once

#include "core/Registry.h"
#include "data/billing/Plan.h"
#include "data/billing/Subscription.h"
#include "data/billing/Transaction.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pivra {

class BillingRepository;

// The billing screen's own state: the section shown and a summary of the account (the
// subscription, the plans and the five latest transactions), read when the screen opens.
class BillingController : public QObject, public Registrable
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the billing route")
    // The screen waits only while all three summary reads run.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY updated)
    Q_PROPERTY(bool subscriptionLoading READ subscriptionLoading NOTIFY updated)
    Q_PROPERTY(bool plansLoading READ plansLoading NOTIFY updated)
    Q_PROPERTY(bool transactionsLoading READ transactionsLoading NOTIFY updated)
    // 0 subscription, 1 plans, 2 transactions, 3 usage.
    Q_PROPERTY(int selectedSection READ selectedSection NOTIFY updated)

public:
    // The used counts and limits of the subscription, as last read.
    struct UsageSummary
    {
        qint64 aiPhotoSharingUsed = 0;
        qint64 photoSelectionUsed = 0;
        qint64 digitalGalleryUsed = 0;
        qint64 aiPhotoSharingLimit = 0;
        qint64 photoSelectionLimit = 0;
        qint64 digitalGalleryLimit = 0;
        bool operator==(const UsageSummary &) const = default;
    };

    explicit BillingController(BillingRepository *repository, QObject *parent = nullptr);

    // Creation hook: the three summary reads, side by side.
    void onInit() override;

    bool isLoading() const
    {
        return m_subscriptionLoading && m_plansLoading && m_transactionsLoading;
    }
    bool subscriptionLoading() const { return m_subscriptionLoading; }
    bool plansLoading() const { return m_plansLoading; }
    bool transactionsLoading() const { return m_transactionsLoading; }
    int selectedSection() const { return m_selectedSection; }
    const std::optional<Subscription> &subscription() const { return m_subscription; }
    const QList<Plan> &plans() const { return m_plans; }
    const QList<Transaction> &recentTransactions() const { return m_recentTransactions; }
    const UsageSummary &usageSummary() const { return m_usageSummary; }

    Q_INVOKABLE void onNavItemSelected(int index);
    // The foot entry of the side navigation.
    Q_INVOKABLE void showHelp();

    // Reads the three again from the service, one after the other, and stores the answers, so
    // every section that reads after this sees them; then announces billingDataRefreshed.
    QCoro::Task<> refreshBillingData();
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void updated();
    // The sections re-read what they show.
    void billingDataRefreshed();

private:
    QCoro::Task<> loadCurrentSubscription(bool reload);
    QCoro::Task<> loadAvailablePlans(bool reload);
    QCoro::Task<> loadRecentTransactions(bool reload);

    BillingRepository *m_repository; // bound to this controller, which owns it
    bool m_subscriptionLoading = true;
    bool m_plansLoading = true;
    bool m_transactionsLoading = true;
    int m_selectedSection = 0;
    std::optional<Subscription> m_subscription;
    QList<Plan> m_plans;
    QList<Transaction> m_recentTransactions;
    UsageSummary m_usageSummary;
};

} // namespace pivra
