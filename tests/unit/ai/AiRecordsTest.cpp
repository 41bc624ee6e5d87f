// The AI delivery records as they decode from the service's answers, and the texts the
// screens build from them: figure cards, registration cells, the registration link and the
// proposed QR file name.

#include "data/ai/AiRecords.h"
#include "app/ai/AiDeliveryController.h"
#include "app/ai/AiRegistrationListModel.h"
#include "app/ai/QrCodeUtils.h"
#include "core/TextUtils.h"
#include "data/api/ApiResponse.h"

#include <QJsonDocument>
#include <QTest>

using namespace pivra;

namespace {

// Builds a 200 reply that carries both the raw bytes and the parsed document. Parse errors are not
// recorded here, so a body passed in has to be valid JSON; a typo in a row would leave a null
// document and test something else.
HttpReply replyOf(const QByteArray &body)
{
    HttpReply reply;
    reply.status = 200;
    reply.rawBody = body;
    reply.json = QJsonDocument::fromJson(body);
    return reply;
}

// Decodes a bare record without the envelope around it. Text that is not a JSON object gives an
// empty object, which reads as a record with every key absent.
AiRegistration registration(const QByteArray &json)
{
    return AiRegistration::fromJson(QJsonDocument::fromJson(json).object());
}

} // namespace

// Qt Test runs the private slots in turn. A slot with a "_data" twin runs once for each row of
// that twin's table, and the names must match for the two to be paired.
class AiRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theAvailabilityAnswerDecodesWithItsDefaults()
    {
        // The address's slashes are escaped: moc reads "//" in a raw string as a comment.
        const auto full = ApiResponse<AiServiceInfo>::getResponse(
            replyOf(
                R"({"result": true, "message": "ok", "error_code": null, "data": { "available": false, "service_exists": true, "limit": 9, "used": 1.5, "service": {"id": "svc-1", "event": "p-1", "event_title": "Ada & Bo", "business_name": "Lumen", "qr_image_url": "https:\/\/x\/qr.png", "created_at": "2025-03-01T10:00:00Z", "expired_at": {"any": 1}, "is_active": true, "face_count": 12, "total_searches": null, "registration_count": 45, "is_expired": false}}})"),
            &AiServiceInfo::fromJson);
        QVERIFY(full.success);
        // QVERIFY leaves the slot when it fails, so a failed answer never reaches this
        // dereference.
        const AiServiceInfo &info = *full.data;
        QVERIFY(!info.available);
        QVERIFY(info.serviceExists);
        QCOMPARE(info.limit, 9);
        QCOMPARE(info.used, 1.5);
        QVERIFY(info.service);
        QCOMPARE(info.service->id, QStringLiteral("svc-1"));
        QCOMPARE(info.service->qrImageUrl, QStringLiteral("https://x/qr.png"));
        // The expiry is kept as the raw JSON value, so an object passes through undecoded where
        // the other keys demand a fixed kind.
        QCOMPARE(info.service->expiredAt, QJsonValue(QJsonObject{{"any", 1}}));
        QCOMPARE(info.service->faceCount, 12.0);
        // A null total stays empty instead of turning into 0, which lets the cards tell "unknown"
        // from "none".
        QVERIFY(!info.service->totalSearches);

        // Absent and null keys take the defaults.
        const auto bare = ApiResponse<AiServiceInfo>::getResponse(
            replyOf(
                R"({"result": true, "message": "ok", "data": {"service": null, "limit": null}})"),
            &AiServiceInfo::fromJson);
        QVERIFY(bare.success);
        QVERIFY(!bare.data->available);
        QVERIFY(!bare.data->serviceExists);
        QCOMPARE(bare.data->limit, 0);
        QCOMPARE(bare.data->used, 0.0);
        QVERIFY(!bare.data->service);
    }

    // A value of another kind fails the whole answer, also in the keys nothing shows.
    void aWrongKindFailsTheDecoding_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("record"); // 0 info, 1 summary, 2 registrations page
        QTest::newRow("service_exists as text")
            << QByteArray(R"({"result": true, "data": {"service_exists": "yes"}})") << 0;
        QTest::newRow("service id as number")
            << QByteArray(R"({"result": true, "data": {"service": {"id": 5}}})") << 0;
        // The limit has to be a whole number, so 2.5 is a wrong kind here, while the used amount
        // takes 1.5 in the test above.
        QTest::newRow("limit with a fraction")
            << QByteArray(R"({"result": true, "data": {"limit": 2.5}})") << 0;
        QTest::newRow("discarded delivery rate as text")
            << QByteArray(R"({"result": true, "data": {"delivery_rate": "12%"}})") << 1;
        // Pages come without the "result" envelope, so the whole body is decoded as the page. One
        // bad row fails the page; it is not skipped.
        QTest::newRow("discarded registration flag as text")
            << QByteArray(
                   R"({"count": 1, "limit": 20, "offset": 0, "results": [{"is_active": "y"}]})")
            << 2;
        QTest::newRow("match count as text")
            << QByteArray(
                   R"({"count": 1, "limit": 20, "offset": 0, "results": [{"match_count": "3"}]})")
            << 2;
    }
    void aWrongKindFailsTheDecoding()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, record);
        // The three responses are different template types, so only their common error part is
        // kept for the checks below.
        std::optional<ApiError> error;
        if (record == 0)
            error = ApiResponse<AiServiceInfo>::getResponse(replyOf(body), &AiServiceInfo::fromJson)
                        .error;
        else if (record == 1)
            error = ApiResponse<AiServiceSummary>::getResponse(replyOf(body),
                                                               &AiServiceSummary::fromJson)
                        .error;
        else
            error = ApiResponse<BasePaginationResponse<AiRegistration>>::getResponse(
                        replyOf(body), &AiRegistration::fromPagination)
                        .error;
        QVERIFY(error);
        QCOMPARE(int(error->type()), int(ErrorType::fromJsonError));
    }

    // Absence and zero must look different: no value gives dashes, 0.0 gives "0".
    void theFigureCardsShowDashesWhileAbsent()
    {
        QCOMPARE(AiDeliveryController::figureText(std::nullopt), QStringLiteral("--"));
        QCOMPARE(AiDeliveryController::figureText(0.0), QStringLiteral("0"));
        // Large figures are written out in full. QString::number with its default six digits would
        // turn this value into "1.23457e+06".
        QCOMPARE(AiDeliveryController::figureText(1234567.0), QStringLiteral("1234567"));
    }

    void theRegistrationCellsFallBack_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("matched");
        // The expected text is built with the same formatter and in local time, so the row holds
        // in whatever time zone the test runs.
        const QString isoShown = TextUtils::formatedDateTime(
            QDateTime::fromString(QStringLiteral("2025-03-05T14:07:00Z"), Qt::ISODate)
                .toLocalTime());
        QTest::newRow("everything")
            << QByteArray(
                   R"({"name": "Ada", "country_code": "91", "mobile_number": "9700000001", "registered_at": "2025-03-05T14:07:00Z", "match_count": 7})")
            << isoShown << "Ada"
            << "+91 9700000001"
            << "7";
        QTest::newRow("all absent") << QByteArray("{}") << "--"
                                    << "--"
                                    << "--"
                                    << "--";
        QTest::newRow("all null")
            << QByteArray(
                   R"({"name": null, "country_code": null, "mobile_number": null, "registered_at": null, "match_count": null})")
            << "--"
            << "--"
            << "--"
            << "--";
        // Text that does not parse as a date is shown as it came. The match count of 0 is a real
        // value and gives "0", not dashes.
        QTest::newRow("a time that is not a date")
            << QByteArray(R"({"registered_at": "yesterday evening", "match_count": 0})")
            << "yesterday evening"
            << "--"
            << "--"
            << "0";
        QTest::newRow("number without country code")
            << QByteArray(R"({"mobile_number": "555 0100"})") << "--"
            << "--"
            << "555 0100"
            << "--";
        // A country code alone is no usable number, so the cell falls back to dashes instead of
        // showing "+44".
        QTest::newRow("country code without number")
            << QByteArray(R"({"country_code": "44"})") << "--"
            << "--"
            << "--"
            << "--";
        // The plus is added only when the code lacks it: "91" gives "+91" above, and "+44" stays
        // "+44", not "++44".
        QTest::newRow("country code with its plus")
            << QByteArray(R"({"country_code": "+44", "mobile_number": "7700900"})") << "--"
            << "--"
            << "+44 7700900"
            << "--";
    }
    void theRegistrationCellsFallBack()
    {
        QFETCH(QByteArray, json);
        const AiRegistration r = registration(json);
        // The cells are read through the list model's roles, as a view would read them, so the
        // fallbacks are checked where the texts are produced.
        AiRegistrationListModel model;
        model.append({r});
        const QModelIndex row = model.index(0);
        // QTEST compares with the column of the current row that has the given name, so these
        // names must match those in the table.
        QTEST(model.data(row, AiRegistrationListModel::TimeRole).toString(), "time");
        QTEST(model.data(row, AiRegistrationListModel::UserRole).toString(), "user");
        QTEST(model.data(row, AiRegistrationListModel::MobileRole).toString(), "mobile");
        QTEST(model.data(row, AiRegistrationListModel::MatchedRole).toString(), "matched");
    }

    void theProposedQrFileNameIsSafe_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("safe");
        // Each unsafe character is replaced on its own and the blanks around it stay, so " & "
        // becomes " _ " and " - " does too.
        QTest::newRow("names joined by & and followed by -") << "Ada & Bo - Wedding"
                                                             << "Ada _ Bo _ Wedding";
        // Eleven unsafe characters stand between the twelve letters a to l, and each becomes one
        // underscore, so the length does not change.
        QTest::newRow("every unsafe character") << "a\\b/c:d*e?f\"g<h>i|j&k-l"
                                                << "a_b_c_d_e_f_g_h_i_j_k_l";
        QTest::newRow("surrounding blanks trimmed, inner ones kept") << "  Ada  Bo  "
                                                                     << "Ada  Bo";
        QTest::newRow("other characters stay") << "Café #1 (2025)"
                                               << "Café #1 (2025)";
        QTest::newRow("empty") << ""
                               << "";
    }
    void theProposedQrFileNameIsSafe()
    {
        QFETCH(QString, title);
        QFETCH(QString, safe);
        QCOMPARE(QrCodeUtils::createSafeFileName(title), safe);
        // The name is the prefix, the cleaned title, an underscore, the number passed in and the
        // extension: "  Ada  Bo  " gives "Selfie_QR_Ada  Bo_1741183620123.png".
        QCOMPARE(QrCodeUtils::proposedFileName(title, 1741183620123),
                 QStringLiteral("Selfie_QR_") + safe + QStringLiteral("_1741183620123.png"));
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(AiRecordsTest)
#include "AiRecordsTest.moc"
