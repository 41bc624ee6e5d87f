/*
 * Builds the ready-to-draw values for usage bars, plan feature rows and transactions from the
 * billing data. Each factory fills a plain value in one pass, so a later change to the source data
 * shows only after the value is built again. Money, date and plan limit texts come from
 * BillingText, while the usage texts and warning levels are worked out here.
 */
#include "app/billing/BillingViews.h"

#include "app/billing/BillingText.h"

#include <algorithm>
#include <cmath>

namespace pivra {

FeatureUsage FeatureUsage::from(const QString &title, qint64 used, qint64 limit, double percentage)
{
    FeatureUsage f;
    f.title = title;
    f.used = used;
    f.limit = limit;
    // A limit of 0 counts as unlimited for a subscription's usage, unlike in a plan's feature
    // list, where 0 means the feature is missing.
    f.unlimited = limit < 1;
    f.limitText = f.unlimited ? QStringLiteral("Unlimited") : QString::number(limit);
    const QString usedCount = QString::number(used);
    f.usedText =
        f.unlimited ? QStringLiteral("Unlimited") : usedCount + QStringLiteral(" / ") + f.limitText;
    f.usageText = usedCount + QStringLiteral(" / ") + f.limitText;
    // For 12 used of 10 this gives "-2"; the overrun is shown rather than cut to 0.
    f.availableText = f.unlimited ? QStringLiteral("Unlimited") : QString::number(limit - used);
    // Returning here also keeps a zero limit away from the division below.
    if (f.unlimited) {
        f.percentage = 0;
        f.usagePercentage = 0;
        f.percentageText = QStringLiteral("Unlimited");
        f.barFraction = 0.25;
        f.level = QStringLiteral("unlimited");
        return f;
    }
    // Stored as the caller passes it; the unclamped figure is worked out separately from the raw
    // counts.
    f.percentage = percentage;
    f.usagePercentage = double(used) / double(limit) * 100.0;
    f.percentageText = QString::number(std::round(f.usagePercentage), 'f', 0) + u'%';
    // The bar stops at full while the text goes on: 12 of 10 draws 1.0 beside "120%".
    f.barFraction = std::clamp(f.usagePercentage, 0.0, 100.0) / 100.0;
    // The unrounded figure decides: 896 of 1000 is 89.6, so the text says "90%" while the level is
    // still "warning".
    f.level = f.usagePercentage >= 90   ? QStringLiteral("critical")
              : f.usagePercentage >= 70 ? QStringLiteral("warning")
                                        : QStringLiteral("normal");
    return f;
}

QList<PlanFeature> PlanFeature::of(const Plan &plan)
{
    const auto limited = [](const char *name, qint64 limit) {
        // Any limit but 0 marks the row as included, so -1 gives "Unlimited" with included set.
        return PlanFeature{QString::fromLatin1(name), BillingText::planLimit(limit), limit != 0};
    };
    const auto included = [](const char *name, bool has) {
        return PlanFeature{QString::fromLatin1(name),
                           has ? QStringLiteral("Included") : QStringLiteral("Not included"), has};
    };
    return {limited("AI Photo Sharing", plan.aiPhotoSharingLimit),
            limited("Photo Selection", plan.photoSelectionLimit),
            limited("Digital Gallery", plan.digitalGalleryLimit),
            included("Logo & Watermark", plan.hasLogoWatermark),
            included("Unlimited Photos", plan.hasUnlimitedPhotos)};
}

TransactionInfo TransactionInfo::from(const Transaction &t)
{
    TransactionInfo info;
    info.id = t.id;
    info.shortId = BillingText::shortId(t.id);
    info.invoiceNumber = t.invoiceNumber;
    info.dateText = BillingText::transactionDate(t.transactionDate);
    info.timeText = BillingText::transactionTime(t.transactionDate);
    info.amountText = BillingText::amount(t.amount);
    info.type = toString(t.type);
    switch (t.type) {
    case TransactionType::payment:
        info.typeText = QStringLiteral("Payment");
        break;
    case TransactionType::refund:
        info.typeText = QStringLiteral("Refund");
        break;
    case TransactionType::credit:
        info.typeText = QStringLiteral("Credit");
        break;
    }
    info.status = toString(t.status);
    info.statusText = info.status.toUpper();
    info.paymentMethod = t.paymentMethod;
    info.providerTransactionId = t.providerTransactionId;
    info.description = t.description;
    info.businessName = t.businessName;
    return info;
}

} // namespace pivra
