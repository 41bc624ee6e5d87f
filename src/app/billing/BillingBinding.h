#pragma once

#include "app/billing/PlanController.h"
#include "app/billing/SubscriptionController.h"
#include "app/billing/TransactionController.h"
#include "app/navigation/Route.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace pivra {

// The billing route's controllers: the screen's own controller at once, the three section
// controllers when their section is first shown. A refresh of the screen makes the sections
// that exist read again.
class BillingBinding
{
public:
    static void dependencies(const RouteEntry &entry);
};

// How the billing sections find their controllers: each is built on its first lookup. The
// registry keeps ownership of what it returns.
class BillingLookup : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static BillingLookup *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE pivra::SubscriptionController *subscriptionController();
    Q_INVOKABLE pivra::PlanController *planController();
    Q_INVOKABLE pivra::TransactionController *transactionController();

private:
    explicit BillingLookup(QObject *parent = nullptr);
};

} // namespace pivra
