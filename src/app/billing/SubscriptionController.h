#pragma once

#include "app/billing/BillingViews.h"
#include "core/Registry.h"
#include "data/billing/Subscription.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pivra {

class BillingRepository;

// The subscription summary and its usage, for the subscription and usage sections.
class SubscriptionController : public QObject, public Registrable
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the billing route")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY updated)
    Q_PROPERTY(bool hasSubscription READ hasSubscription NOTIFY updated)
    Q_PROPERTY(QString planName READ planName NOTIFY updated)
    Q_PROPERTY(QString businessName READ businessName NOTIFY updated)
    Q_PROPERTY(QString startDate READ startDate NOTIFY updated)
    Q_PROPERTY(QString endDate READ endDate NOTIFY updated)
    // The status chip: "active", "canceled", "expired", "pending", "trialing", or "unknown" for
    // a status outside that list (or none), shown with its own text.
    Q_PROPERTY(QString statusKey READ statusKey NOTIFY updated)
    Q_PROPERTY(QString statusText READ statusText NOTIFY updated)
    Q_PROPERTY(bool canCancel READ canCancel NOTIFY updated)
    Q_PROPERTY(pivra::FeatureUsage aiPhotoSharing READ aiPhotoSharing NOTIFY updated)
    Q_PROPERTY(pivra::FeatureUsage photoSelection READ photoSelection NOTIFY updated)
    Q_PROPERTY(pivra::FeatureUsage digitalGallery READ digitalGallery NOTIFY updated)
    Q_PROPERTY(bool hasLogoWatermark READ hasLogoWatermark NOTIFY updated)
    Q_PROPERTY(bool hasUnlimitedPhotos READ hasUnlimitedPhotos NOTIFY updated)

public:
    explicit SubscriptionController(BillingRepository *repository, QObject *parent = nullptr);

    // Creation hook: the first load.
    void onInit() override;

    bool isLoading() const { return m_isLoading; }
    const std::optional<Subscription> &subscription() const { return m_subscription; }
    bool hasSubscription() const { return m_subscription.has_value(); }
    QString planName() const;
    QString businessName() const;
    QString startDate() const;
    QString endDate() const;
    QString statusKey() const;
    QString statusText() const;
    // Only an active or trialing subscription offers cancelling.
    bool canCancel() const;
    double aiPhotoSharingPercentage() const { return m_aiPhotoSharingPercentage; }
    double photoSelectionPercentage() const { return m_photoSelectionPercentage; }
    double digitalGalleryPercentage() const { return m_digitalGalleryPercentage; }
    FeatureUsage aiPhotoSharing() const;
    FeatureUsage photoSelection() const;
    FeatureUsage digitalGallery() const;
    bool hasLogoWatermark() const { return m_subscription && m_subscription->hasLogoWatermark; }
    bool hasUnlimitedPhotos() const { return m_subscription && m_subscription->hasUnlimitedPhotos; }

    Q_INVOKABLE static QString getLimitText(qint64 limit);
    Q_INVOKABLE static QString formatDate(const QString &timestamp);

    // Reads the summary again (through the cache, which a refresh has just filled).
    QCoro::Task<> loadSubscription();
    Q_INVOKABLE void reload();
    // Tells the user to contact support; nothing is sent.
    Q_INVOKABLE void cancelSubscription();

Q_SIGNALS:
    void updated();

private:
    void calculateUsagePercentages();

    BillingRepository *m_repository; // bound to this controller, which owns it
    bool m_isLoading = true;
    int m_loadSerial = 0;
    std::optional<Subscription> m_subscription;
    double m_aiPhotoSharingPercentage = 0;
    double m_photoSelectionPercentage = 0;
    double m_digitalGalleryPercentage = 0;
};

} // namespace pivra
