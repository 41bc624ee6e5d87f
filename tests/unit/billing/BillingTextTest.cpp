// The billing screens' texts and usage rules: amounts, dates, limits, plan features, usage
// percentages and bar colours, and the subscription status chip.

#include "app/billing/BillingText.h"
#include "app/billing/BillingViews.h"
#include "app/billing/SubscriptionController.h"

#include <QTest>

using namespace pivra;

// Pins the exact texts and figures that the billing screens show, without a server or a cache.
// Most checks call static functions with fixed input. The last ones build FeatureUsage and
// TransactionInfo values and compare their ready-made texts, which combine the same amount, date,
// limit and percentage rules. Where a test has a partner ending in _data, Qt Test runs it once for
// each row, and the row's name appears in a failure.
class BillingTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void amountsHaveTwoDecimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("half") << 1499.5 << "₹1499.50";
        QTest::newRow("zero") << 0.0 << "₹0.00";
        // No thousands separators are put in, however large the amount.
        QTest::newRow("large") << 1000000.0 << "₹1000000.00";
        // The minus sign comes after the currency sign, not before it.
        QTest::newRow("negative") << -20.0 << "₹-20.00";
    }
    void amountsHaveTwoDecimals()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(BillingText::amount(value), text);
    }

    void pricesAreTheShortestDecimalText()
    {
        // Unlike amount(), price() does not pad to two decimals: a whole number keeps a single
        // zero, so 999 gives 999.0 where amount() would give 999.00.
        QCOMPARE(BillingText::price(999), QStringLiteral("₹999.0"));
        QCOMPARE(BillingText::price(24999.5), QStringLiteral("₹24999.5"));
        QCOMPARE(BillingText::price(0.1), QStringLiteral("₹0.1"));
        QCOMPARE(BillingText::period(BillingCycle::oneTime), QStringLiteral("one-time"));
        QCOMPARE(BillingText::period(BillingCycle::yearly), QStringLiteral("year"));
    }

    void subscriptionDatesAreMonthDayYear_data()
    {
        QTest::addColumn<QString>("timestamp");
        QTest::addColumn<QString>("text");
        // An empty timestamp gives a placeholder of the same shape as a date. The unreadable row
        // at the end expects the same one, so callers get a text in both cases.
        QTest::newRow("empty") << ""
                               << "--/--/--";
        // Month and day carry no leading zero here, unlike the transaction dates further down,
        // which write the day as 07.
        QTest::newRow("utc") << "2025-03-07T10:00:00Z"
                             << "3/7/2025";
        QTest::newRow("milliseconds") << "2025-12-31T23:59:59.500Z"
                                      << "12/31/2025";
        // A zoned timestamp is written in UTC: late evening in India is the same UTC day,
        // early morning is the day before.
        QTest::newRow("offset, day before in UTC") << "2025-03-07T02:00:00+05:30"
                                                   << "3/6/2025";
        // With no zone there is nothing to convert, so 02:00 stays on March 7. The same clock time
        // at +05:30 is 20:30 UTC on March 6, as the row above expects.
        QTest::newRow("no zone, as written") << "2025-03-07T02:00:00"
                                             << "3/7/2025";
        QTest::newRow("a date alone") << "2025-03-07"
                                      << "3/7/2025";
        QTest::newRow("unreadable") << "not a date"
                                    << "--/--/--";
    }
    void subscriptionDatesAreMonthDayYear()
    {
        QFETCH(QString, timestamp);
        QFETCH(QString, text);
        QCOMPARE(SubscriptionController::formatDate(timestamp), text);
    }

    void transactionDatesUseUsEnglish()
    {
        // The expected month names and AM/PM marks are English, so the formatting must not follow
        // the language of the machine that runs the test.
        const QDateTime afternoon(QDate(2025, 3, 7), QTime(14, 5), Qt::UTC);
        QCOMPARE(BillingText::transactionDate(afternoon), QStringLiteral("Mar 07, 2025"));
        QCOMPARE(BillingText::transactionTime(afternoon), QStringLiteral("02:05 PM"));
        // Half past midnight reads as 12:30 AM, since the twelve-hour clock has no hour zero.
        QCOMPARE(BillingText::transactionTime(QDateTime(QDate(2025, 3, 7), QTime(0, 30), Qt::UTC)),
                 QStringLiteral("12:30 AM"));
        // Decoded with an offset, shown in UTC.
        const QDateTime zoned = QDateTime::fromString("2025-03-07T02:00:00+05:30", Qt::ISODate);
        QCOMPARE(BillingText::transactionDate(zoned), QStringLiteral("Mar 06, 2025"));
        // 02:00 less five and a half hours is 20:30 on the day before, which is why both the date
        // and the time change.
        QCOMPARE(BillingText::transactionTime(zoned), QStringLiteral("08:30 PM"));
    }

    void limitsReadAsTheScreensWriteThem()
    {
        QCOMPARE(SubscriptionController::getLimitText(10), QStringLiteral("10"));
        // Zero and negative limits both mean that there is no limit. The usage figures below
        // follow the same rule, but plan features treat zero differently.
        QCOMPARE(SubscriptionController::getLimitText(0), QStringLiteral("Unlimited"));
        QCOMPARE(SubscriptionController::getLimitText(-1), QStringLiteral("Unlimited"));
        QCOMPARE(BillingText::shortId("0f3a9c2e-5b7d"), QStringLiteral("0f3a9c2e"));
        // The id above is cut to its first eight characters, while one that is shorter than that
        // comes back whole.
        QCOMPARE(BillingText::shortId("abc"), QStringLiteral("abc"));
    }

    void planFeaturesNameTheirLimits()
    {
        Plan plan;
        plan.aiPhotoSharingLimit = 5;
        // In a plan's feature list zero means the feature is not offered, and -1 means no limit.
        // getLimitText(0) reads as Unlimited instead, so the two rules cannot be swapped.
        plan.photoSelectionLimit = 0;
        plan.digitalGalleryLimit = -1;
        plan.hasLogoWatermark = true;
        // The order counts as well as the content, because the lists are compared element by
        // element. The last entry relies on the plan's default, as nothing above switches
        // unlimited photos on.
        const QList<PlanFeature> expected{{"AI Photo Sharing", "5 events", true},
                                          {"Photo Selection", "Not available", false},
                                          {"Digital Gallery", "Unlimited", true},
                                          {"Logo & Watermark", "Included", true},
                                          {"Unlimited Photos", "Not included", false}};
        QCOMPARE(PlanFeature::of(plan), expected);
    }

    void popularPlansContainPro_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("popular");
        // The match ignores case and position: PRO, Professional and Studio Pro Max all contain
        // the same three letters.
        QTest::newRow("capitals") << "PRO" << true;
        QTest::newRow("prefix") << "Professional" << true;
        QTest::newRow("inside") << "Studio Pro Max" << true;
        QTest::newRow("none") << "Starter" << false;
    }
    void popularPlansContainPro()
    {
        QFETCH(QString, name);
        QFETCH(bool, popular);
        QCOMPARE(BillingText::isPopularPlan(name), popular);
    }

    // Usage of one feature as both sections draw it.
    void usageBarsChangeColourAt70And90_data()
    {
        QTest::addColumn<qint64>("used");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<double>("percentage");
        QTest::addColumn<QString>("percentageText");
        QTest::addColumn<double>("barFraction");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("available");
        QTest::newRow("6 of 10") << qint64(6) << qint64(10) << 60.0 << "60%" << 0.6 << "normal"
                                 << "4";
        // The lower bounds are inclusive: exactly 70 percent is already a warning, and exactly 90
        // percent in the row for 9 of 10 is critical.
        QTest::newRow("7 of 10") << qint64(7) << qint64(10) << 70.0 << "70%" << 0.7 << "warning"
                                 << "3";
        QTest::newRow("8 of 10") << qint64(8) << qint64(10) << 80.0 << "80%" << 0.8 << "warning"
                                 << "2";
        QTest::newRow("9 of 10") << qint64(9) << qint64(10) << 90.0 << "90%" << 0.9 << "critical"
                                 << "1";
        // Over the limit, the number and the bar stop at 100 percent, but the texts stay honest:
        // 12 of 10 reads 120% with -2 left.
        QTest::newRow("12 of 10") << qint64(12) << qint64(10) << 100.0 << "120%" << 1.0
                                  << "critical"
                                  << "-2";
        // Without a limit no figure is made from the used count: a neutral quarter bar.
        QTest::newRow("150 unlimited")
            << qint64(150) << qint64(0) << 0.0 << "Unlimited" << 0.25 << "unlimited"
            << "Unlimited";
        QTest::newRow("minus one")
            << qint64(3) << qint64(-1) << 0.0 << "Unlimited" << 0.25 << "unlimited"
            << "Unlimited";
    }
    void usageBarsChangeColourAt70And90()
    {
        QFETCH(qint64, used);
        QFETCH(qint64, limit);
        QFETCH(double, percentage);
        QFETCH(QString, percentageText);
        QFETCH(double, barFraction);
        QFETCH(QString, level);
        QFETCH(QString, available);
        QCOMPARE(BillingText::clampedPercentage(used, limit), percentage);
        // The percentage handed in is already clamped, so the text 120% for 12 of 10 has to be
        // worked out from used and limit, not from this argument.
        const FeatureUsage usage = FeatureUsage::from("Photo Selection", used, limit,
                                                      BillingText::clampedPercentage(used, limit));
        QCOMPARE(usage.percentage, percentage);
        QCOMPARE(usage.percentageText, percentageText);
        // QCOMPARE allows doubles a tiny relative difference, so a fraction such as 0.7 need not
        // match to the last bit.
        QCOMPARE(usage.barFraction, barFraction);
        QCOMPARE(usage.level, level);
        QCOMPARE(usage.availableText, available);
        QCOMPARE(usage.unlimited, limit < 1);
    }

    void usageTextsShowUsedAndLimit()
    {
        // With a limit, usedText and usageText are the same. They part only without one, where
        // usageText still gives the count of 150 and usedText drops it.
        const FeatureUsage limited = FeatureUsage::from("Digital Gallery", 8, 10, 80);
        QCOMPARE(limited.usedText, QStringLiteral("8 / 10"));
        QCOMPARE(limited.usageText, QStringLiteral("8 / 10"));
        QCOMPARE(limited.limitText, QStringLiteral("10"));
        const FeatureUsage unlimited = FeatureUsage::from("Digital Gallery", 150, 0, 0);
        QCOMPARE(unlimited.usedText, QStringLiteral("Unlimited"));
        QCOMPARE(unlimited.usageText, QStringLiteral("150 / Unlimited"));
        QCOMPARE(unlimited.limitText, QStringLiteral("Unlimited"));
    }

    void transactionRowsCarryTheirTexts()
    {
        Transaction t;
        t.id = "0f3a9c2e-5b7d-4e1f";
        t.amount = 500.5;
        t.type = TransactionType::credit;
        t.status = TransactionStatus::successful;
        t.transactionDate = QDateTime(QDate(2025, 3, 7), QTime(9, 0), Qt::UTC);
        const TransactionInfo info = TransactionInfo::from(t);
        QCOMPARE(info.shortId, QStringLiteral("0f3a9c2e"));
        // The row uses the two-decimal amount() form, so 500.5 gains a zero. price() would have
        // left it at 500.5.
        QCOMPARE(info.amountText, QStringLiteral("₹500.50"));
        QCOMPARE(info.typeText, QStringLiteral("Credit"));
        // The status is shown in capitals, while the type above it has just a capital first
        // letter.
        QCOMPARE(info.statusText, QStringLiteral("SUCCESSFUL"));
        QCOMPARE(info.dateText, QStringLiteral("Mar 07, 2025"));
        QCOMPARE(info.timeText, QStringLiteral("09:00 AM"));
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(BillingTextTest)
#include "BillingTextTest.moc"
