// How the billing records read the service's JSON: strictly, with money as decimal text, and
// with one bad plan or transaction failing the page it came in.

#include "data/api/ApiResponse.h"
#include "data/billing/BillingPage.h"
#include "data/billing/Subscription.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace pivra;

namespace {

// A complete, valid plan. Tests break one key of it at a time through with(), so a failure can be
// traced to that key. The price is text, and the limits cover a positive, a negative and a zero
// value.
QJsonObject plan()
{
    return {{"id", "plan-1"},
            {"name", "Professional"},
            {"description", "For busy studios."},
            {"price", "1499.50"},
            {"billing_cycle", "monthly"},
            {"ai_photo_sharing_limit", 10},
            {"photo_selection_limit", -1},
            {"digital_gallery_limit", 0},
            {"has_logo_watermark", true},
            {"has_unlimited_photos", false},
            {"target_audience", "Studios"},
            {"is_active", true},
            {"created_at", "2025-03-01T10:00:00Z"},
            {"updated_at", "2025-03-02T10:00:00Z"}};
}

// A complete, valid transaction, used like plan(): each test changes the one key it is about.
QJsonObject transaction()
{
    return {{"id", "0f3a9c2e-5b7d-4e1f-9a2b-3c4d5e6f7a8b"},
            {"subscription_id", "sub-1"},
            {"business_name", "Lumen & Co. Studio"},
            {"amount", "2499.00"},
            {"type", "refund"},
            {"status", "refunded"},
            {"payment_method", "card"},
            {"provider_transaction_id", "pay_1"},
            {"invoice_number", "INV-2025-0001"},
            {"description", "Refund"},
            {"transaction_date", "2025-03-07T14:05:00Z"},
            {"created_at", "2025-03-07T14:05:00Z"},
            {"updated_at", "2025-03-07T14:05:00Z"}};
}

// Wraps one record as the service's list reply. An empty QJsonValue is JSON null, so "next" and
// "previous" are present but null, as on a listing with a single page.
QJsonObject page(const QJsonObject &item)
{
    return {{"count", 1},
            {"next", QJsonValue()},
            {"previous", QJsonValue()},
            {"results", QJsonArray{item}}};
}

// The page as the envelope reads it from a 200 reply.
template <class T> ApiResponse<BillingPage<T>> readPage(const QJsonObject &body)
{
    // The tests go through the envelope instead of calling fromJson directly, because it is the
    // envelope that turns a parser's exception into an error type. With status 200, a failure can
    // only come from the body.
    HttpReply reply;
    reply.status = 200;
    reply.json = QJsonDocument(body);
    return ApiResponse<BillingPage<T>>::getResponse(reply, &BillingPage<T>::fromJson);
}

// Takes the object by value, so the caller's record is untouched. An undefined value removes the
// key, while a null value is stored as JSON null; this lets the tables tell a missing key from a
// null one.
QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return object;
}

} // namespace

class BillingRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aPlanReadsItsPriceFromText()
    {
        const auto response = readPage<Plan>(page(plan()));
        QVERIFY(response.success);
        const Plan p = response.data->results.first();
        // The text "1499.50" becomes the number 1499.5, which a double holds exactly.
        QCOMPARE(p.price, 1499.5);
        QVERIFY(p.billingCycle == BillingCycle::monthly);
        // The negative limit comes through unchanged; it is neither rejected nor raised to zero.
        QCOMPARE(p.photoSelectionLimit, qint64(-1));
        // The Z at the end of the wire text makes this a UTC time, so the result does not depend
        // on the time zone of the machine.
        QCOMPARE(p.createdAt, QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC));
        QCOMPARE(response.data->count, qint64(1));
        QVERIFY(!response.data->next);
    }

    // Each bad value fails the whole page, with the kind of failure the envelope gives it.
    void oneBadPlanFailsThePage_data()
    {
        QTest::addColumn<QJsonObject>("item");
        QTest::addColumn<int>("error");
        // The error types travel through the table as plain integers, which need no registration
        // as a column type.
        const int typeFailure = int(ErrorType::fromJsonError);
        const int formatFailure = int(ErrorType::jsonFormatError);
        // The same amount as a JSON number is refused: the type is checked before the content.
        // "free" in the next row has the right type but is not a number, so it counts as a format
        // failure.
        QTest::newRow("price as a number") << with(plan(), "price", 1499.5) << typeFailure;
        QTest::newRow("price not a number") << with(plan(), "price", "free") << formatFailure;
        QTest::newRow("price missing")
            << with(plan(), "price", QJsonValue::Undefined) << typeFailure;
        QTest::newRow("flag missing")
            << with(plan(), "is_active", QJsonValue::Undefined) << typeFailure;
        QTest::newRow("null name") << with(plan(), "name", QJsonValue()) << typeFailure;
        QTest::newRow("limit as text") << with(plan(), "digital_gallery_limit", "5") << typeFailure;
        QTest::newRow("timestamp unreadable")
            << with(plan(), "created_at", "yesterday") << formatFailure;
        // The texts are case-sensitive. An unknown one raises an exception of its own, which the
        // envelope files under unknownError and not with the type or format failures.
        QTest::newRow("cycle in capitals")
            << with(plan(), "billing_cycle", "Monthly") << int(ErrorType::unknownError);
    }
    void oneBadPlanFailsThePage()
    {
        QFETCH(QJsonObject, item);
        QFETCH(int, error);
        QJsonObject body = page(plan());
        // A good plan comes before the bad one, so the page would have something to show if it
        // kept what it had read. It must return no data at all.
        body["results"] = QJsonArray{plan(), item};
        const auto response = readPage<Plan>(body);
        QVERIFY(!response.success);
        QVERIFY(!response.data);
        QCOMPARE(int(response.error->type()), error);
    }

    void unknownEnumerationTextsNameTheirValue_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("cycle") << "billing_cycle"
                               << "Monthly"
                               << "Unknown BillingCycle value: Monthly";
        QTest::newRow("type") << "type"
                              << "charge"
                              << "Unknown TransactionType value: charge";
        QTest::newRow("status") << "status"
                                << "Pending"
                                << "Unknown TransactionStatus value: Pending";
    }
    void unknownEnumerationTextsNameTheirValue()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // The key decides which record is built: "billing_cycle" belongs to a plan, "type" and
        // "status" to a transaction. The parsers are called directly here because the message is
        // read from the exception.
        const QJsonObject bad = with(key == "billing_cycle" ? plan() : transaction(), key, text);
        try {
            if (key == "billing_cycle")
                Plan::fromJson(bad);
            else
                Transaction::fromJson(bad);
            // Reached only if nothing was thrown. An exception of another type is not caught below
            // and fails the test too.
            QFAIL("an unknown value was accepted");
        } catch (const UnknownBillingValue &e) {
            QCOMPARE(e.message(), message);
        }
    }

    void theWireTextsOfEveryValueAreRead()
    {
        QVERIFY(billingCycleFromString("one_time") == BillingCycle::oneTime);
        QVERIFY(billingCycleFromString("yearly") == BillingCycle::yearly);
        QVERIFY(transactionTypeFromString("credit") == TransactionType::credit);
        QVERIFY(transactionStatusFromString("successful") == TransactionStatus::successful);
        // This reader takes an optional text and returns an optional, whereas an unknown billing
        // cycle, transaction type or transaction status throws.
        QVERIFY(subscriptionStatusFromString(QStringLiteral("trialing")) ==
                SubscriptionStatus::trialing);
        // A subscription status outside the list is none of them (it fails nothing).
        QVERIFY(!subscriptionStatusFromString(QStringLiteral("Active")));
        QVERIFY(!subscriptionStatusFromString(std::nullopt));
    }

    void aTransactionPageFailsOnOneBadTransaction()
    {
        // Shows first that the untouched page is read, so the failures below come from the changed
        // keys.
        QVERIFY(readPage<Transaction>(page(transaction())).success);
        QJsonObject body = page(transaction());
        // The amount follows the same rule as a plan's price: the number 12 is refused where the
        // text "12" is expected.
        body["results"] = QJsonArray{transaction(), with(transaction(), "amount", 12)};
        QCOMPARE(readPage<Transaction>(body).error->type(), ErrorType::fromJsonError);
        // A page needs its count and its results.
        QCOMPARE(readPage<Transaction>(with(page(transaction()), "count", QJsonValue::Undefined))
                     .error->type(),
                 ErrorType::fromJsonError);
        // Null results are a type failure and not an empty page, so a broken reply cannot pass for
        // a listing without transactions.
        QCOMPARE(
            readPage<Transaction>(with(page(transaction()), "results", QJsonValue())).error->type(),
            ErrorType::fromJsonError);
    }

    void anEmptySubscriptionTakesItsDefaults()
    {
        // Unlike a plan, a subscription may lack every key: texts, status and date stay unset,
        // numbers become 0 and flags become false.
        const Subscription s = Subscription::fromJson({});
        QVERIFY(!s.planName && !s.status && !s.businessName && !s.startDate);
        QCOMPARE(s.photoSelectionLimit, qint64(0));
        QCOMPARE(s.digitalGalleryUsed, qint64(0));
        QVERIFY(!s.isActive && !s.hasLogoWatermark && !s.aiPhotoSharingAvailable);
    }

    // Written back, the records keep their wire texts: prices always with a decimal point.
    void recordsWriteWhatTheyRead()
    {
        // A whole price without a decimal point: "999" is read as 999 and written as "999.0".
        QJsonObject wholePrice = with(plan(), "price", "999");
        const QJsonObject written = Plan::fromJson(wholePrice).toJson();
        QCOMPARE(written.value("price").toString(), QStringLiteral("999.0"));
        QCOMPARE(written.value("billing_cycle").toString(), QStringLiteral("monthly"));
        // Reading the written form and writing it again must change nothing, so records can make
        // the trip any number of times.
        QCOMPARE(Plan::fromJson(written).toJson(), written);
        // As many keys as the service sent, so none is dropped or added in writing.
        QCOMPARE(written.keys().size(), plan().keys().size());

        const Transaction t = Transaction::fromJson(transaction());
        const QJsonObject back = t.toJson();
        // The amount passes through a number, so "2499.00" comes back as "2499.0". The value is
        // kept, but the number of decimals is not.
        QCOMPARE(back.value("amount").toString(), QStringLiteral("2499.0"));
        QCOMPARE(back.value("type").toString(), QStringLiteral("refund"));
        QCOMPARE(Transaction::fromJson(back).transactionDate, t.transactionDate);

        const auto pageBack = PaginatedTransactionList::fromJson(page(transaction())).toJson();
        // A missing key would read as undefined, which differs from null, so this requires "next"
        // to be written out as null.
        QCOMPARE(pageBack.value("next"), QJsonValue());
        QCOMPARE(pageBack.value("results").toArray().size(), 1);
    }
};

QTEST_GUILESS_MAIN(BillingRecordsTest)
#include "BillingRecordsTest.moc"
