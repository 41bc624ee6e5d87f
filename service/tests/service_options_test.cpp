// The options that shape the storage address for benchmarks: a throttled upload link and display
// sizes made on first request.
#include "service_fixture.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace {

// A camera-like JPEG with detail in it, so its size is not trivial.
QByteArray makeJpeg(int width, int height)
{
    // RGB32 stores a pixel in one 32-bit word, which is what lets the loop below treat a scan line
    // as an array of QRgb.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // The modulo keeps the channels within 0 to 255 while neighbours differ, which compresses
        // poorly. For x = 40, y = 10: red 290 % 256 = 34, green 1650 % 256 = 114, blue 40 ^ 10 =
        // 34.
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x * 7 + y) % 256, (y * 5 + x * x) % 256, (x ^ y) % 256);
    }
    QByteArray bytes;
    // The buffer writes into `bytes` through the pointer, so it has to be open for writing before
    // the image is saved.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// Result of one upload. The status and the time belong to the storage PUT alone; `verified` is the
// API's answer to the confirmation that follows.
struct Uploaded
{
    int putStatus = 0;
    qint64 putMs = 0;
    HttpReply verified;
};

// Sends `body` through a fresh upload address of `gallery` and confirms it.
Uploaded upload(ApiSession &api, const QString &gallery, const QString &name,
                const QByteArray &body)
{
    // The issued reply ties the steps together: its `upload_url` receives the bytes and its
    // `temp_image_id` names them at confirmation.
    const QJsonObject issued =
        api.post("events/images/upload/", {{"filename", name}, {"gallery_id", gallery}})
            .data()
            .toObject();
    Uploaded out;
    // Started after the address was issued and read before the confirmation, so the API calls on
    // either side do not count towards `putMs`.
    QElapsedTimer clock;
    clock.start();
    out.putStatus =
        api.http.send("PUT", QUrl(issued.value("upload_url").toString()), body, {}, "image/jpeg")
            .status;
    out.putMs = clock.elapsed();
    // Confirmation is sent whatever the PUT answered, so a caller that cares should check
    // `putStatus` before `verified`.
    out.verified =
        api.post("events/images/verify/", {{"temp_image_id", issued.value("temp_image_id")}});
    return out;
}

// Returns the final entry of the listing, or an empty object when there is none. It stands for the
// newest upload only while the listing puts that last and within the first 500, which is why the
// tests check `file_name` too.
QJsonObject lastImage(ApiSession &api, const QString &gallery)
{
    const QJsonArray results =
        api.get("events/gallery-images?gallery_id=" + gallery + "&offset=0&limit=500")
            .json()
            .value("results")
            .toArray();
    return results.isEmpty() ? QJsonObject() : results.last().toObject();
}

} // namespace

// The options are start arguments, so each test launches its own service process and shares
// nothing with the others.
class ServiceOptionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row is an option followed by its value; the option comes first because the test looks
    // for that name in the error text. 999 sits just under the 1000 rounds that another test
    // starts with successfully.
    void wrongValuesAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("kbps zero") << QStringList{"--upload-kbps", "0"};
        QTest::newRow("kbps negative") << QStringList{"--upload-kbps", "-5"};
        QTest::newRow("kbps not a number") << QStringList{"--upload-kbps", "20M"};
        QTest::newRow("thumbnails") << QStringList{"--thumbnails", "later"};
        QTest::newRow("too few password rounds") << QStringList{"--password-iterations", "999"};
        QTest::newRow("password rounds not a number")
            << QStringList{"--password-iterations", "many"};
        QTest::newRow("latency negative") << QStringList{"--latency-ms", "-1"};
        QTest::newRow("latency too long") << QStringList{"--latency-ms", "10001"};
    }

    void wrongValuesAreRefused()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir data;
        QProcess process;
        // A bare process is used because the service should exit here, not serve. If it accepted
        // the value and kept running, the 30 second wait would fail the test.
        process.start(qEnvironmentVariable("PIVRA_SERVICE_BIN"),
                      QStringList{"--port", "0", "--data", data.path()} + arguments);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY2(process.readAllStandardError().contains(arguments.first().toUtf8()),
                 "the message names the option");
    }

    void fewerPasswordRoundsStillCheckPasswords()
    {
        ServiceProcess service;
        QVERIFY(service.start({"--password-iterations", "1000"}));
        ApiSession api(service);
        QVERIFY(api.signInAs());
        const QString email = service.value("demo_email");
        const QString old = service.value("demo_password");
        // One extra character makes a near miss, showing that fewer rounds do not loosen the
        // comparison.
        QCOMPARE(api.signIn(email, old + "x").status, 400);
        QCOMPARE(api.post("user/password/change/",
                          {{"old_password", old}, {"new_password", "Rounds#2026"}})
                     .status,
                 200);
        // The same password that signed in before the change must now fail, so the new hash has
        // replaced the old one.
        QCOMPARE(api.signIn(email, old).status, 400);
        QCOMPARE(api.signIn(email, "Rounds#2026").status, 200);
    }

    void theStorageTakesTheBodyAtTheGivenPace()
    {
        ServiceProcess service;
        // 800 kilobits a second: 100,000 bytes a second.
        QVERIFY(service.start({"--upload-kbps", "800"}));
        ApiSession api(service);
        QVERIFY(api.signInAs());
        const QString gallery = api.stateId("small_gallery_id");
        const QByteArray body = makeJpeg(640, 480);
        // At 100,000 bytes a second, 60,000 bytes take at least 600 ms, far above timer noise.
        QVERIFY2(body.size() > 60000, "the picture is large enough to measure");

        const Uploaded sent = upload(api, gallery, "paced.jpg", body);
        QCOMPARE(sent.putStatus, 200);
        // No faster than the link allows (a busy machine can only make it slower).
        const qint64 due = body.size() * 1000 / 100000;
        // For a 75,000 byte body `due` is 750 ms and the limit 750 * 95 / 100 = 712 ms. The 5%
        // margin absorbs small timing differences, and there is no upper limit.
        QVERIFY2(sent.putMs >= due * 95 / 100,
                 qPrintable(QStringLiteral("%1 bytes in %2 ms, due after %3 ms")
                                .arg(body.size())
                                .arg(sent.putMs)
                                .arg(due)));
        // Every byte arrived: the stored file is the one sent.
        QCOMPARE(sent.verified.status, 200);
        const QJsonObject image = lastImage(api, gallery);
        // Confirms that the last entry is this upload before its bytes are compared.
        QCOMPARE(image.value("file_name").toString(), QStringLiteral("paced.jpg"));
        QCOMPARE(
            api.http.send("GET", QUrl(image.value("raw_image").toObject().value("url").toString()))
                .body,
            body);
    }

    // Every exchange waits the round trip, the storage PUT too; the developer endpoints do not.
    void everyExchangeWaitsTheLatency()
    {
        ServiceProcess service;
        // 8000 kilobits a second is 1,000,000 bytes a second. Even the 9,216 raw bytes of a 64 x
        // 48 picture would need about 9 ms, so a 400 ms PUT can only come from the latency.
        QVERIFY(service.start({"--latency-ms", "400", "--upload-kbps", "8000"}));
        ApiSession api(service);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(api.signInAs());
        QVERIFY2(clock.elapsed() >= 400, qPrintable(QString::number(clock.elapsed())));
        const QString gallery = api.stateId("small_gallery_id");
        // Restarted after the gallery id is fetched, so that the listing alone is timed.
        clock.restart();
        QCOMPARE(api.get("events/gallery-images?gallery_id=" + gallery + "&offset=0&limit=1")
                     .status,
                 200);
        QVERIFY2(clock.elapsed() >= 400, qPrintable(QString::number(clock.elapsed())));
        const Uploaded sent = upload(api, gallery, "late.jpg", makeJpeg(64, 48));
        QCOMPARE(sent.putStatus, 200);
        QVERIFY2(sent.putMs >= 400, qPrintable(QString::number(sent.putMs)));
        QCOMPARE(sent.verified.status, 200);
    }

    void lazyDisplaySizesAreMadeOnFirstRequest()
    {
        ServiceProcess service;
        QVERIFY(service.start({"--thumbnails", "lazy"}));
        ApiSession api(service);
        QVERIFY(api.signInAs());
        const QString gallery = api.stateId("small_gallery_id");
        // A landscape picture that the camera marked as turned: upright it is 2000 x 3000.
        const QByteArray body = withOrientation(makeJpeg(3000, 2000), 6);

        const Uploaded sent = upload(api, gallery, "lazy.jpg", body);
        QCOMPARE(sent.putStatus, 200);
        QCOMPARE(sent.verified.status, 200);
        const QJsonObject planned = lastImage(api, gallery);
        QCOMPARE(planned.value("file_name").toString(), QStringLiteral("lazy.jpg"));
        const QJsonObject raw = planned.value("raw_image").toObject();
        // The measures are those of the upright picture, with the sides swapped, while `size` is
        // still the byte count that was sent.
        QCOMPARE(raw.value("width").toInt(), 2000);
        QCOMPARE(raw.value("height").toInt(), 3000);
        QCOMPARE(raw.value("size").toInt(), body.size());

        const QString media = QDir(service.dataDir()).filePath("media");
        struct Expected
        {
            const char *key;
            int width;
            int height;
        };
        // The long side is fixed and the short one follows at 2000:3000, rounded: 400 * 2/3 =
        // 266.7 gives 267, 1024 gives 682.7 and so 683, 2048 gives 1365.3 and so 1365.
        for (const Expected &e : {Expected{"small", 267, 400}, Expected{"medium", 683, 1024},
                                  Expected{"large", 1365, 2048}}) {
            const QJsonObject size = planned.value(e.key).toObject();
            // Listed with its measures before it exists; its file size is not known yet.
            QCOMPARE(size.value("width").toInt(), e.width);
            QCOMPARE(size.value("height").toInt(), e.height);
            QVERIFY2(size.value("size").isNull(), e.key);
            const QString url = size.value("url").toString();
            // "/media/" has seven characters, so adding 6 keeps its last slash:
            // ".../media/a/small.jpg" becomes "/a/small.jpg", ready to append to the folder.
            const QString file = media + url.mid(url.indexOf("/media/") + 6);
            // Looked up on disk because a GET would create the file. On later turns this also
            // shows that fetching one size did not make the next.
            QVERIFY2(!QFileInfo::exists(file), e.key);

            const auto fetched = api.http.send("GET", QUrl(url));
            QCOMPARE(fetched.status, 200);
            QVERIFY(isJpeg(fetched.body));
            QVERIFY(QFileInfo::exists(file));
            // Once made, the listing gives what was made, and it measures what was announced.
            const QJsonObject made = lastImage(api, gallery).value(e.key).toObject();
            QCOMPARE(made.value("size").toInt(), fetched.body.size());
            QCOMPARE(made.value("width").toInt(), e.width);
            QCOMPARE(made.value("height").toInt(), e.height);
            // A second request must return the same bytes as the one that made the file.
            QCOMPARE(api.http.send("GET", QUrl(url)).body, fetched.body);
        }
        // Only the display sizes are made: other names under the image stay unknown.
        const QString other = planned.value("small").toObject().value("url").toString().replace(
            "/small.jpg", "/huge.jpg");
        // The address differs from a working one in the file name alone, so the 404 is about that
        // name.
        QCOMPARE(api.http.send("GET", QUrl(other)).status, 404);

        // A body that is no picture is still refused at confirmation.
        QByteArray broken("\xFF\xD8\xFF\xE0", 4);
        // The first bytes are a JPEG signature and the rest is filler, so looking at the signature
        // alone would let this body through.
        broken += QByteArray(2000, 'x');
        const Uploaded refused = upload(api, gallery, "broken.jpg", broken);
        VERIFY_ERROR(refused.verified, 400);
    }
};

QTEST_GUILESS_MAIN(ServiceOptionsTest)
#include "service_options_test.moc"
