#pragma once

#include "data/billing/Plan.h"
#include "data/billing/Transaction.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace pivra {

// One feature's usage as the subscription and usage sections draw it.
struct FeatureUsage
{
    Q_GADGET
    QML_VALUE_TYPE(featureUsage)
    QML_UNCREATABLE("made by the subscription controller")

    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(qint64 used MEMBER used)
    Q_PROPERTY(qint64 limit MEMBER limit)
    Q_PROPERTY(bool unlimited MEMBER unlimited)
    Q_PROPERTY(QString limitText MEMBER limitText)
    Q_PROPERTY(QString usedText MEMBER usedText)
    Q_PROPERTY(QString usageText MEMBER usageText)
    Q_PROPERTY(QString availableText MEMBER availableText)
    Q_PROPERTY(double percentage MEMBER percentage)
    Q_PROPERTY(double usagePercentage MEMBER usagePercentage)
    Q_PROPERTY(QString percentageText MEMBER percentageText)
    Q_PROPERTY(double barFraction MEMBER barFraction)
    Q_PROPERTY(QString level MEMBER level)

public:
    QString title;
    qint64 used = 0;
    qint64 limit = 0;
    bool unlimited = false;     // a limit below 1
    QString limitText;          // "10" or "Unlimited"
    QString usedText;           // "8 / 10", or "Unlimited"
    QString usageText;          // "8 / 10", or "150 / Unlimited"
    QString availableText;      // limit - used (may be negative), or "Unlimited"
    double percentage = 0;      // clamped to 0..100; 0 when unlimited
    double usagePercentage = 0; // not clamped (12 of 10 is 120); 0 when unlimited
    QString percentageText;     // "120%", or "Unlimited": never a figure made from the used count
    double barFraction = 0;     // the filled part of a bar: a neutral quarter when unlimited
    // "normal" below 70 %, "warning" from 70, "critical" from 90, "unlimited" without a limit.
    QString level;

    static FeatureUsage from(const QString &title, qint64 used, qint64 limit, double percentage);
};

// One row of a plan card's feature list.
struct PlanFeature
{
    Q_GADGET
    QML_VALUE_TYPE(planFeature)
    QML_UNCREATABLE("made by the plan list")

    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(bool included MEMBER included)

public:
    QString name;
    QString value;
    bool included = false;

    bool operator==(const PlanFeature &) const = default;

    // The five rows of a plan: three limits, logo and watermark, unlimited photos.
    static QList<PlanFeature> of(const Plan &plan);
};

// A transaction as its row and its details show it.
struct TransactionInfo
{
    Q_GADGET
    QML_VALUE_TYPE(transactionInfo)
    QML_UNCREATABLE("made by the transaction controller")

    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString shortId MEMBER shortId)
    Q_PROPERTY(QString invoiceNumber MEMBER invoiceNumber)
    Q_PROPERTY(QString dateText MEMBER dateText)
    Q_PROPERTY(QString timeText MEMBER timeText)
    Q_PROPERTY(QString amountText MEMBER amountText)
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QString typeText MEMBER typeText)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(QString statusText MEMBER statusText)
    Q_PROPERTY(QString paymentMethod MEMBER paymentMethod)
    Q_PROPERTY(QString providerTransactionId MEMBER providerTransactionId)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString businessName MEMBER businessName)

public:
    QString id;
    QString shortId;
    QString invoiceNumber;
    QString dateText;
    QString timeText;
    QString amountText;
    QString type; // wire text: "payment", "refund", "credit"
    QString typeText;
    QString status; // wire text: "pending", "successful", "failed", "refunded"
    QString statusText;
    QString paymentMethod;
    QString providerTransactionId;
    QString description;
    QString businessName;

    static TransactionInfo from(const Transaction &transaction);
};

} // namespace pivra
