/*
 * Checks how a service answer is turned into either decoded data or a typed error, and what the
 * records do with absent, null and wrongly typed keys. Most tests build an HttpReply from a status
 * and a body and pass it with a record's decoder to ApiResponse::getResponse; failures without a
 * usable reply go through fromException instead. A small local record stands for the payload, so
 * the envelope rules are tested apart from real models. The later tests call the decoders of
 * server responses, pages, profiles and logins directly, where a wrong kind shows as a thrown
 * JsonTypeError, and partly through the envelope, where it becomes a fromJsonError.
 */
#include "data/api/ApiResponse.h"
#include "data/api/BasePaginationResponse.h"
#include "data/api/ServerResponse.h"
#include "data/auth/LoginResponse.h"
#include "data/profile/Profile.h"

#include <QJsonArray>
#include <QTest>

using namespace pivra;

namespace {

// A record that needs its "name" to be text.
struct Named
{
    QString name;
    // The smallest decoder that can fail: a "name" of another kind, such as 5, is refused, which
    // lets the rows below provoke a decoding failure at will.
    static Named fromJson(const QJsonObject &json)
    {
        return {JsonReader(json).requireString(QStringLiteral("name"))};
    }
};

// Builds a reply with the outcome of parsing noted in it. A body that does not parse sets the
// failure flag and the parser's text, and the raw bytes are kept in either case.
HttpReply reply(int status, const QByteArray &body)
{
    HttpReply r;
    r.status = status;
    r.rawBody = body;
    // QJsonDocument reports an error for an empty body. Without this check a 204 would be marked
    // as malformed JSON, although it simply has nothing to parse.
    if (!body.trimmed().isEmpty()) {
        QJsonParseError error;
        r.json = QJsonDocument::fromJson(body, &error);
        if (error.error != QJsonParseError::NoError) {
            r.jsonParseFailed = true;
            r.jsonParseError = error.errorString();
        }
    }
    return r;
}

using Optional = std::optional<QString>;

} // namespace

// The tables below use such types as columns, and Qt Test stores cells through the meta-type
// system, which has to know them. The macro must stand outside any namespace, hence its place
// here.
Q_DECLARE_METATYPE(ErrorType)
Q_DECLARE_METATYPE(Optional)
Q_DECLARE_METATYPE(TransportError::Kind)

// How a reply or a failure without a reply becomes an ApiResponse.
class EnvelopeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a status and a body, then the expected state of the whole response. The
    // message and code of the response are listed apart from the error's own message because they
    // can differ: a type failure has an error text while the response's message stays unset.
    void replies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("hasData");
        QTest::addColumn<int>("errorType"); // -1: no error
        QTest::addColumn<Optional>("message");
        QTest::addColumn<Optional>("errorCode");
        QTest::addColumn<QString>("errorMessage");

        // Means "not set", which is checked as different from a text that is set but blank.
        const Optional none;
        const int ok = -1;
        QTest::newRow("result false with message and code")
            << 200
            << QByteArray(R"({"result":false,"message":"Name taken","error_code":"NAME_TAKEN"})")
            << false << false << int(ErrorType::businessLogicError) << Optional("Name taken")
            << Optional("NAME_TAKEN") << "Name taken";
        // A refusal without a code still gets one, "unknown_error", so whoever reads the code of a
        // refusal finds a value.
        QTest::newRow("result false without code")
            << 200 << QByteArray(R"({"result":false,"message":"No"})") << false << false
            << int(ErrorType::businessLogicError) << Optional("No") << Optional("unknown_error")
            << "No";
        // The envelope itself is checked for kinds. The number 7 as code turns the refusal into a
        // decoding failure, and the readable message "No" is lost with it.
        QTest::newRow("result false with a numeric code is a type failure")
            << 200 << QByteArray(R"({"result":false,"message":"No","error_code":7})") << false
            << false << int(ErrorType::fromJsonError) << none << none
            << "Response structure doesn't match the model or null data is provided";
        // Success does not promise data. Code that reads the data after a success has to test for
        // it first, as this row and the next two show.
        QTest::newRow("result true alone") << 200 << QByteArray(R"({"result":true})") << true
                                           << false << ok << Optional("") << none << "";
        // Data that is not an object is passed over without an error, and the decoder is not run
        // on it. Only an object that the decoder refuses fails the answer.
        QTest::newRow("result true with data array")
            << 200 << QByteArray(R"({"result":true,"message":"m","data":[1,2]})") << true << false
            << ok << Optional("m") << none << "";
        QTest::newRow("result true with data null")
            << 200 << QByteArray(R"({"result":true,"data":null})") << true << false << ok
            << Optional("") << none << "";
        QTest::newRow("result true with data object")
            << 200 << QByteArray(R"({"result":true,"message":"ok","data":{"name":"A"}})") << true
            << true << ok << Optional("ok") << none << "";
        QTest::newRow("data object of the wrong shape")
            << 200 << QByteArray(R"({"result":true,"data":{"name":5}})") << false << false
            << int(ErrorType::fromJsonError) << none << none
            << "Response structure doesn't match the model or null data is provided";
        // Without a "result" key the body has no envelope and is itself the record. There is then
        // no message to take over, so it stays unset, unlike in the enveloped successes.
        QTest::newRow("plain record")
            << 200 << QByteArray(R"({"name":"A"})") << true << true << ok << none << none << "";
        QTest::newRow("array body")
            << 200 << QByteArray("[1,2]") << false << false << int(ErrorType::fromJsonError) << none
            << none << "Response structure doesn't match the model or null data is provided";
        QTest::newRow("result as text")
            << 200 << QByteArray(R"({"result":"yes"})") << false << false
            << int(ErrorType::fromJsonError) << none << none
            << "Response structure doesn't match the model or null data is provided";
        QTest::newRow("message as a number")
            << 200 << QByteArray(R"({"result":true,"message":3})") << false << false
            << int(ErrorType::fromJsonError) << none << none
            << "Response structure doesn't match the model or null data is provided";
        QTest::newRow("201 like 200")
            << 201 << QByteArray(R"({"name":"B"})") << true << true << ok << none << none << "";
        // A success status is not enough on its own: with no body there is nothing to decode, so
        // 204 ends as a decoding failure.
        QTest::newRow("204 without body")
            << 204 << QByteArray() << false << false << int(ErrorType::fromJsonError) << none
            << none << "Response structure doesn't match the model or null data is provided";
        // The expected text is left blank because the check below compares only the start of the
        // message for this error type.
        QTest::newRow("malformed JSON") << 200 << QByteArray("{\"name\":") << false << false
                                        << int(ErrorType::jsonFormatError) << none << none << "";
        QTest::newRow("500 with message")
            << 500 << QByteArray(R"({"message":"Boom"})") << false << false
            << int(ErrorType::response) << Optional("Boom") << Optional("unknown_error") << "Boom";
        // Error statuses without a type of their own, such as 403 and 409, become httpError, while
        // 500 and 502 become response. Missing texts take the defaults.
        QTest::newRow("403 without body")
            << 403 << QByteArray() << false << false << int(ErrorType::httpError)
            << Optional("Error occurred") << Optional("unknown_error") << "Error occurred";
        QTest::newRow("401 with message and code")
            << 401
            << QByteArray(
                   R"({"message":"Token is invalid or expired.","error_code":"token_not_valid"})")
            << false << false << int(ErrorType::unauthorize)
            << Optional("Token is invalid or expired.") << Optional("token_not_valid")
            << "Token is invalid or expired.";
        QTest::newRow("400") << 400 << QByteArray(R"({"message":"Bad"})") << false << false
                             << int(ErrorType::badRequest) << Optional("Bad")
                             << Optional("unknown_error") << "Bad";
        // Null counts as absent, so both texts take their defaults.
        QTest::newRow("404 with null message")
            << 404 << QByteArray(R"({"message":null,"error_code":null})") << false << false
            << int(ErrorType::notFound) << Optional("Error occurred") << Optional("unknown_error")
            << "Error occurred";
        // Error statuses are read leniently. The code 5 falls back to "unknown_error" here,
        // whereas with status 200 a numeric code is a decoding failure.
        QTest::newRow("409 with non-text message")
            << 409 << QByteArray(R"({"message":{"a":1},"error_code":5})") << false << false
            << int(ErrorType::httpError) << Optional("Error occurred") << Optional("unknown_error")
            << "Error occurred";
        // The status decides before the parsing does: the body is not JSON, yet the error is the
        // one for 502 and not jsonFormatError.
        QTest::newRow("502 with text body")
            << 502 << QByteArray("Bad gateway") << false << false << int(ErrorType::response)
            << Optional("Error occurred") << Optional("unknown_error") << "Error occurred";
    }

    void replies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(bool, hasData);
        QFETCH(int, errorType);
        QFETCH(Optional, message);
        QFETCH(Optional, errorCode);
        QFETCH(QString, errorMessage);

        const auto response =
            ApiResponse<Named>::getResponse(reply(status, body), &Named::fromJson);
        QCOMPARE(response.success, success);
        QCOMPARE(response.data.has_value(), hasData);
        if (errorType < 0) {
            QVERIFY(!response.error);
        } else {
            QVERIFY(response.error);
            QCOMPARE(int(response.error->type()), errorType);
            // The rest of this message comes from the JSON parser and may differ between Qt
            // versions, so only the fixed start is compared.
            if (errorType == int(ErrorType::jsonFormatError))
                QVERIFY(response.error->message().startsWith(
                    QStringLiteral("There is an issue with JSON decoding: ")));
            else
                QCOMPARE(response.error->message(), errorMessage);
        }
        QCOMPARE(response.message, message);
        QCOMPARE(response.errorCode, errorCode);
    }

    void decodedDataComesFromTheRightPlace()
    {
        // "name" stands at both levels to show which one is read. With an envelope only the object
        // under "data" reaches the decoder, so "outer" is ignored.
        const auto enveloped = ApiResponse<Named>::getResponse(
            reply(200, R"({"result":true,"data":{"name":"inner"},"name":"outer"})"),
            &Named::fromJson);
        QCOMPARE(enveloped.data->name, QStringLiteral("inner"));
        const auto plain =
            ApiResponse<Named>::getResponse(reply(200, R"({"name":"whole"})"), &Named::fromJson);
        QCOMPARE(plain.data->name, QStringLiteral("whole"));
    }

    // Each kind of transport failure with its error type and text. The three time-outs and the
    // lost connection keep a type of their own; bad certificate, cancelled and other share
    // unknownError, so a caller cannot tell a cancelled request from the type.
    void failuresWithoutReply_data()
    {
        QTest::addColumn<TransportError::Kind>("kind");
        QTest::addColumn<int>("errorType");
        QTest::addColumn<QString>("errorMessage");
        using K = TransportError::Kind;
        QTest::newRow("connection time-out")
            << K::ConnectionTimeout << int(ErrorType::connectTimeout) << "Connection timeout.";
        QTest::newRow("send time-out")
            << K::SendTimeout << int(ErrorType::sendTimeout) << "Send timeout.";
        QTest::newRow("receive time-out")
            << K::ReceiveTimeout << int(ErrorType::receiveTimeout) << "Receive timeout.";
        QTest::newRow("connection error")
            << K::ConnectionError << int(ErrorType::noConnection) << "No internet connection.";
        QTest::newRow("bad certificate")
            << K::BadCertificate << int(ErrorType::unknownError) << "Unknown error occurred.";
        QTest::newRow("cancelled")
            << K::Cancelled << int(ErrorType::unknownError) << "Unknown error occurred.";
        QTest::newRow("other") << K::Other << int(ErrorType::unknownError)
                               << "Unknown error occurred.";
    }

    void failuresWithoutReply()
    {
        QFETCH(TransportError::Kind, kind);
        QFETCH(int, errorType);
        QFETCH(QString, errorMessage);
        // The text "x" must not show up in the result: for these kinds the message follows from
        // the kind alone.
        const auto response = ApiResponse<Named>::fromException(
            TransportError(kind, QStringLiteral("x"), HttpRequest()));
        QVERIFY(!response.success);
        QCOMPARE(int(response.error->type()), errorType);
        QCOMPARE(response.error->message(), errorMessage);
        QVERIFY(!response.message); // screens show their own fallback
        QVERIFY(!response.errorCode);
    }

    // The message is sought in three steps: the reply's body, then the failure's own text, then
    // the general default. Each of the three cases below stops one step later.
    void badResponseFailureUsesTheBodyThenItsOwnMessage()
    {
        using K = TransportError::Kind;
        const auto withBody = ApiResponse<Named>::fromException(
            TransportError(K::BadResponse, QStringLiteral("own"), HttpRequest(),
                           reply(404, R"({"message":"Gone","error_code":"G"})")));
        QCOMPARE(withBody.error->type(), ErrorType::notFound);
        QCOMPARE(withBody.message, Optional("Gone"));
        QCOMPARE(withBody.errorCode, Optional("G"));
        // The body offers no message, so "own" is used where getResponse would give the default
        // text. The code is left unset here, not filled with "unknown_error".
        const auto ownMessage = ApiResponse<Named>::fromException(
            TransportError(K::BadResponse, QStringLiteral("own"), HttpRequest(), reply(418, "")));
        QCOMPARE(ownMessage.error->type(), ErrorType::httpError);
        QCOMPARE(ownMessage.message, Optional("own"));
        QVERIFY(!ownMessage.errorCode);
        // With no reply there is no status to derive a type from, so the error becomes response.
        const auto noReply = ApiResponse<Named>::fromException(
            TransportError(K::BadResponse, QString(), HttpRequest()));
        QCOMPARE(noReply.error->type(), ErrorType::response);
        QCOMPARE(noReply.message, Optional("Error occurred"));
    }

    void apiErrorRendersItsTypeAndMessage()
    {
        QCOMPARE(ApiError(ErrorType::notFound, QStringLiteral("Gone")).toString(),
                 QStringLiteral("ErrorType.notFound\nmessage: Gone"));
        // A missing message leaves the label with nothing after it; the line itself is still
        // written.
        QCOMPARE(ApiError(ErrorType::unknownError, std::nullopt).toString(),
                 QStringLiteral("ErrorType.unknownError\nmessage: "));
    }

    void serverResponseDefaults()
    {
        const ServerResponse empty = ServerResponse::fromJson({});
        QCOMPARE(empty.result, false);
        QCOMPARE(empty.message, QStringLiteral("Something went wrong"));
        // Explicit nulls act like absent keys and give the same default message.
        const ServerResponse nulls =
            ServerResponse::fromJson({{"result", QJsonValue()}, {"message", QJsonValue()}});
        QCOMPARE(nulls.message, QStringLiteral("Something went wrong"));
        // Called directly, the decoder throws. Through ApiResponse the same kind of mistake would
        // come back as a fromJsonError, so direct callers have to catch it themselves.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, ServerResponse::fromJson({{"result", "true"}}));
    }

    void pages()
    {
        const auto itemFromJson = std::function<Named(const QJsonObject &)>(&Named::fromJson);
        // Without "results" the page is the empty one, whatever else the body holds.
        const auto empty =
            BasePaginationResponse<Named>::fromJson({{"count", "many"}}, itemFromJson);
        QCOMPARE(empty.count, 0);
        QCOMPARE(empty.limit, 10);
        QCOMPARE(empty.offset, 0);
        QVERIFY(empty.results.isEmpty());

        // The last page of 25 items: it starts at 20 and could hold up to 30.
        const auto page = BasePaginationResponse<Named>::fromJson(
            {{"count", 25},
             {"limit", 10},
             {"offset", 20},
             {"results", QJsonArray{QJsonObject{{"name", "a"}}}}},
            itemFromJson);
        QCOMPARE(page.results.size(), 1);
        // At the end the current offset is returned unchanged, so a caller sees that there is no
        // further page when the next offset equals the present one.
        QCOMPARE(page.nextOffset(), 20); // 25 < 30: no further page
        auto more = page;
        more.count = 40;
        // With 40 items there are more beyond 20 + 10 = 30, so the next page starts at 30.
        QCOMPARE(more.nextOffset(), 30);
        // Every entry of "results" has to be an object. The number 1 throws before the item
        // decoder could make anything of it.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, BasePaginationResponse<Named>::fromJson(
                                                    {{"results", QJsonArray{1}}}, itemFromJson));
    }

    void profileDecoding()
    {
        const QJsonObject withoutBusiness{{"id", "u1"}, {"name", "Asha"}, {"email", "a@b.co"}};
        const Profile plain = Profile::fromJson(withoutBusiness);
        QVERIFY(!plain.business);
        // An absent business is left out when writing, so a profile read without one does not gain
        // a null key on the way back.
        QVERIFY(!plain.toJson().contains(QStringLiteral("business")));
        QVERIFY(!Profile::fromJson({{"business", QJsonValue()}}).business);

        const Profile full =
            Profile::fromJson({{"id", "u1"},
                               {"business", QJsonObject{{"id", "b1"},
                                                        {"logo", QJsonObject{{"url", "x"}}},
                                                        {"member_count", 3}}}});
        QVERIFY(full.business);
        QCOMPARE(full.business->id, Optional("b1"));
        QCOMPARE(full.business->memberCount, std::optional<double>(3));
        // The logo is kept as a raw JSON value, so its inner keys are looked up by hand.
        QCOMPARE(full.business->logo.toObject().value(QStringLiteral("url")).toString(),
                 QStringLiteral("x"));
        // Only three keys were read, yet fifteen are written: unlike the profile with its
        // business, the business writes its absent fields too. Adding a field to it changes this
        // number.
        QCOMPARE(full.business->toJson().size(), 15);

        // A name that is a number makes the whole answer a decoding failure.
        const auto response = ApiResponse<Profile>::getResponse(
            reply(200, R"({"result":true,"data":{"name":5}})"), &Profile::fromJson);
        QCOMPARE(response.error->type(), ErrorType::fromJsonError);
    }

    void loginResponseDecoding()
    {
        // Both tokens are needed. With "refresh" missing, the login counts as failed and the given
        // "a" is dropped as well, so no half session results. Nothing is thrown although the user
        // is absent too.
        const LoginResponse noTokens = LoginResponse::fromJson({{"access", "a"}});
        QVERIFY(!noTokens.success);
        QVERIFY(noTokens.access.isEmpty());

        // The tokens stand at the top level of the body, with no "data" object around them.
        const LoginResponse full = LoginResponse::fromJson(
            {{"access", "a"}, {"refresh", "r"}, {"user", QJsonObject{{"email", "x@y.co"}}}});
        QVERIFY(full.success);
        QCOMPARE(full.access, QStringLiteral("a"));
        QCOMPARE(full.refresh, QStringLiteral("r"));
        QCOMPARE(full.user.email, Optional("x@y.co"));

        // Tokens without the user: the decoding fails.
        const auto withoutUser = ApiResponse<LoginResponse>::getResponse(
            reply(200, R"({"access":"a","refresh":"r"})"), &LoginResponse::fromJson);
        QVERIFY(!withoutUser.success);
        // The user becomes mandatory once both tokens are there, so this is a decoding failure and
        // not the quiet unsuccessful login of the first case.
        QCOMPARE(withoutUser.error->type(), ErrorType::fromJsonError);
    }
};

// No GUI application is needed, since replies are built in memory and no request is sent.
QTEST_GUILESS_MAIN(EnvelopeTest)
#include "EnvelopeTest.moc"
