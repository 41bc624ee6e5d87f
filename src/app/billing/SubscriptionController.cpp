/*
 * Reads the current subscription and answers the screen's questions about it: names, dates, status
 * and the usage of three features. A successful load stores the subscription and at once works out
 * the clamped percentages, which the feature getters later combine with the raw counts. The other
 * getters derive their text on each call and have a fallback for when nothing has been read.
 * Overlapping loads are told apart by a serial number, and updated announces the start and end of
 * loading.
 */
#include "app/billing/SubscriptionController.h"

#include "app/billing/BillingText.h"
#include "app/kit/AppDialogs.h"
#include "app/kit/Utils.h"
#include "core/Async.h"
#include "data/billing/BillingRepository.h"

#include <QPointer>

namespace pivra {

// The repository is replaced by what boundTo returns for this controller, so the member may differ
// from the pointer passed in.
SubscriptionController::SubscriptionController(BillingRepository *repository, QObject *parent)
    : QObject(parent)
    , m_repository(repository->boundTo(this))
{}

void SubscriptionController::onInit()
{
    fireAndForget(loadSubscription(), "subscription load");
}

void SubscriptionController::reload()
{
    fireAndForget(loadSubscription(), "subscription load");
}

QCoro::Task<> SubscriptionController::loadSubscription()
{
    // The controller can be destroyed while the read is waiting. This pointer then becomes null,
    // and it has to be tested after the wait before any member is touched.
    QPointer<SubscriptionController> self(this);
    // Marks this load as the newest; an older one still waiting will see a different number and
    // leave the state alone.
    const int serial = ++m_loadSerial;
    m_isLoading = true;
    Q_EMIT updated();
    try {
        BillingRepository *repository = m_repository;
        const auto answer = co_await repository->getCurrentSubscription();
        if (!self)
            co_return;
        if (serial == m_loadSerial) {
            // Success alone is not enough: an answer without data is treated as a failure. In both
            // cases the subscription read earlier stays on screen with its percentages.
            if (answer->success && answer->data) {
                m_subscription = answer->data;
                // Must follow each change of the subscription, or the feature getters would pair
                // new counts with old percentages.
                calculateUsagePercentages();
            } else {
                Utils::showSnackbar(
                    answer->messageOr(QStringLiteral("Failed to load subscription")));
            }
        }
    } catch (...) {
        // Reported even when the controller is gone or a newer load has started; the message to
        // the user is then left out.
        ErrorScope::report(std::current_exception(), "loading the subscription");
        if (self && serial == m_loadSerial)
            Utils::showSnackbar(
                QStringLiteral("An error occurred while loading subscription details"));
    }
    // A later load owns the loading state now.
    if (!self || serial != m_loadSerial)
        co_return;
    m_isLoading = false;
    Q_EMIT updated();
}

void SubscriptionController::calculateUsagePercentages()
{
    // Needs a stored subscription, since the optional is read without a test; loadSubscription
    // calls this right after storing one.
    const Subscription &s = *m_subscription;
    m_aiPhotoSharingPercentage =
        BillingText::clampedPercentage(s.aiPhotoSharingUsed, s.aiPhotoSharingLimit);
    m_photoSelectionPercentage =
        BillingText::clampedPercentage(s.photoSelectionUsed, s.photoSelectionLimit);
    m_digitalGalleryPercentage =
        BillingText::clampedPercentage(s.digitalGalleryUsed, s.digitalGalleryLimit);
}

QString SubscriptionController::planName() const
{
    // Empty until a subscription has been read, then "Current Plan" if the service gave no name. A
    // name that is present but empty is returned as it is.
    return m_subscription ? m_subscription->planName.value_or(QStringLiteral("Current Plan"))
                          : QString();
}

QString SubscriptionController::businessName() const
{
    // Unlike the plan name, an empty business name is treated like a missing one.
    if (!m_subscription || !m_subscription->businessName || m_subscription->businessName->isEmpty())
        return QStringLiteral("Not available");
    return *m_subscription->businessName;
}

QString SubscriptionController::startDate() const
{
    // A missing subscription and a missing date both end as "--/--/--".
    return BillingText::subscriptionDate(m_subscription ? m_subscription->startDate : std::nullopt);
}

QString SubscriptionController::endDate() const
{
    return BillingText::subscriptionDate(m_subscription ? m_subscription->endDate : std::nullopt);
}

QString SubscriptionController::statusKey() const
{
    // With no subscription the status is passed on as missing, so the screen gets "unknown" until
    // the first successful read.
    const auto status =
        subscriptionStatusFromString(m_subscription ? m_subscription->status : std::nullopt);
    if (!status)
        return QStringLiteral("unknown");
    switch (*status) {
    case SubscriptionStatus::active:
        return QStringLiteral("active");
    case SubscriptionStatus::canceled:
        return QStringLiteral("canceled");
    case SubscriptionStatus::expired:
        return QStringLiteral("expired");
    case SubscriptionStatus::pending:
        return QStringLiteral("pending");
    case SubscriptionStatus::trialing:
        return QStringLiteral("trialing");
    }
    return QStringLiteral("unknown");
}

QString SubscriptionController::statusText() const
{
    // Works from the key, so the label follows the same reading of the status as canCancel.
    const QString key = statusKey();
    // The one known status whose label is not simply its key in capitals.
    if (key == QStringLiteral("trialing"))
        return QStringLiteral("TRIAL");
    if (key != QStringLiteral("unknown"))
        return key.toUpper();
    // A status this program does not know is shown as the service wrote it.
    const QString text =
        m_subscription ? m_subscription->status.value_or(QString()).trimmed() : QString();
    // For example " paused " is shown as "PAUSED", while a missing or blank status becomes
    // "UNKNOWN".
    return text.isEmpty() ? QStringLiteral("UNKNOWN") : text.toUpper();
}

bool SubscriptionController::canCancel() const
{
    const QString key = statusKey();
    // Pending, canceled, expired and unknown statuses all give false, as does having no
    // subscription.
    return key == QStringLiteral("active") || key == QStringLiteral("trialing");
}

FeatureUsage SubscriptionController::aiPhotoSharing() const
{
    // Before the first successful read a default Subscription stands in, so the screen can draw
    // the feature without a null test.
    const Subscription s = m_subscription.value_or(Subscription{});
    // The stored percentage is the clamped one; FeatureUsage works out the unclamped figure again
    // from the counts. For 12 of 10 it holds 100 and 120 side by side.
    return FeatureUsage::from(QStringLiteral("AI Photo Sharing"), s.aiPhotoSharingUsed,
                              s.aiPhotoSharingLimit, m_aiPhotoSharingPercentage);
}

FeatureUsage SubscriptionController::photoSelection() const
{
    const Subscription s = m_subscription.value_or(Subscription{});
    return FeatureUsage::from(QStringLiteral("Photo Selection"), s.photoSelectionUsed,
                              s.photoSelectionLimit, m_photoSelectionPercentage);
}

FeatureUsage SubscriptionController::digitalGallery() const
{
    const Subscription s = m_subscription.value_or(Subscription{});
    return FeatureUsage::from(QStringLiteral("Digital Gallery"), s.digitalGalleryUsed,
                              s.digitalGalleryLimit, m_digitalGalleryPercentage);
}

QString SubscriptionController::getLimitText(qint64 limit)
{
    return BillingText::subscriptionLimit(limit);
}

QString SubscriptionController::formatDate(const QString &timestamp)
{
    // An empty string from QML counts as a missing date and gives "--/--/--".
    return BillingText::subscriptionDate(timestamp);
}

void SubscriptionController::cancelSubscription()
{
    // Shows a message and nothing more: no request is sent and the stored subscription stays as it
    // is.
    AppDialogs::show(
        {.message = QStringLiteral("You cannot cancel your subscription. Please contact "
                                   "support if you need to cancel your subscription."),
         .title = QStringLiteral("Cancel Subscription")});
}

} // namespace pivra
