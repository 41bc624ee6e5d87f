#pragma once

#include "data/billing/BillingEnums.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace pivra {

// One plan on offer. Every key is required: a missing key or a value of another type fails the
// plan, and with it the page it came in.
struct Plan
{
    QString id;
    QString name;
    QString description;
    double price = 0; // rupees; travels as decimal text
    BillingCycle billingCycle = BillingCycle::monthly;
    // Events allowed with each feature: -1 unlimited, 0 not available.
    qint64 aiPhotoSharingLimit = 0;
    qint64 photoSelectionLimit = 0;
    qint64 digitalGalleryLimit = 0;
    bool hasLogoWatermark = false;
    bool hasUnlimitedPhotos = false;
    QString targetAudience; // may be empty
    bool isActive = false;
    QDateTime createdAt;
    QDateTime updatedAt;

    static Plan fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

} // namespace pivra
