// Gallery images, the pre-signed upload path, selections and fault injection.
#include "service_fixture.h"

// Exercises the gallery endpoints of a running service: paging, uploads, ordering, deletion,
// settings, selections, injected faults and parallel requests. An upload takes three steps: a POST
// with the file name returns an address and a temporary id, a PUT sends the bytes to that address,
// and a verify call turns them into a gallery image. One service, one session, a gallery id and a
// sample JPEG are shared by the tests, and the changes made by one test stay for the next. Qt Test
// runs the slots in the order of declaration, so the page test that counts 300 images has to stay
// ahead of the upload that makes 301.
class ServiceGalleryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests; when a check fails here, Qt Test runs none of them.
    void initTestCase()
    {
        QVERIFY(m_svc.start());
        m_api = std::make_unique<ApiSession>(m_svc);
        // Has to come before stateId's result is used in authorised calls, since the session has
        // no token until then.
        QVERIFY(m_api->signInAs());
        m_gallery = m_api->stateId("digital_gallery_id");
        // A real landscape JPEG to upload: one of the demo pictures.
        const auto page =
            m_api->get("events/gallery-images?gallery_id=" + m_gallery + "&offset=0&limit=1");
        const QJsonObject raw =
            page.json().value("results").toArray().first().toObject().value("raw_image").toObject();
        // The upload test turns this picture by its orientation tag and expects an upright result,
        // which proves something only if the source is wider than high. A missing raw_image fails
        // here too, as 0 > 0.
        QVERIFY(raw.value("width").toInt() > raw.value("height").toInt());
        m_jpeg = m_api->http.send("GET", QUrl(raw.value("url").toString())).body;
        QVERIFY(isJpeg(m_jpeg));
    }

    // Runs before each test. A test that stops early may leave a fault with uses to spare, which
    // would otherwise hit the next test's requests.
    void init() { m_api->dev("DELETE", "faults"); }

    void galleryImagesPageWithEverySize()
    {
        // The middle page of three, so an offset that is ignored or a count that covers just the
        // page would show.
        const auto r =
            m_api->get("events/gallery-images?gallery_id=" + m_gallery + "&offset=100&limit=100");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json().value("count").toInt(), 300);
        QCOMPARE(r.json().value("offset").toInt(), 100);
        const QJsonArray results = r.json().value("results").toArray();
        QCOMPARE(results.size(), 100);
        // Equal addresses collapse in the set, so a final size of 100 proves that no two images
        // share a small picture.
        QSet<QString> smallUrls;
        for (const auto &v : results) {
            const QJsonObject image = v.toObject();
            QVERIFY(image.value("id").isString());
            QCOMPARE(image.value("gallery").toString(), m_gallery);
            // isDouble is true for JSON numbers in general, so this checks for a number rather
            // than for a fraction.
            QVERIFY(image.value("total_size").isDouble());
            // The size name is also the failure text below, which tells which of the four entries
            // was wrong.
            for (const char *size : {"small", "medium", "large", "raw_image"}) {
                const QJsonObject s = image.value(size).toObject();
                QVERIFY2(s.value("url").toString().startsWith(m_svc.origin + "/media/"), size);
                QVERIFY(s.value("width").toInt() > 0 && s.value("height").toInt() > 0 &&
                        s.value("size").toInt() > 0);
                QCOMPARE(s.value("mime_type").toString(), QStringLiteral("image/jpeg"));
            }
            // The limit is on the longer side; the upload test checks the same 400 against the
            // height of an upright picture.
            QVERIFY(image.value("small").toObject().value("width").toInt() <= 400);
            smallUrls << image.value("small").toObject().value("url").toString();
        }
        QCOMPARE(smallUrls.size(), 100);
        // Fetched without credentials; different pictures.
        const QByteArray a =
            m_api->http
                .send(
                    "GET",
                    QUrl(
                        results.at(0).toObject().value("small").toObject().value("url").toString()))
                .body;
        const QByteArray b =
            m_api->http
                .send(
                    "GET",
                    QUrl(
                        results.at(1).toObject().value("small").toObject().value("url").toString()))
                .body;
        QVERIFY(isJpeg(a) && isJpeg(b));
        // Different addresses could still serve one file, so the bytes are compared as well.
        QVERIFY(a != b);
    }

    void uploadThroughThePreSignedUrl()
    {
        const QString name = "rotated_0001.jpg";
        const auto issued =
            m_api->post("events/images/upload/", {{"filename", name}, {"gallery_id", m_gallery}});
        QCOMPARE(issued.status, 200);
        const QString url = issued.data().toObject().value("upload_url").toString();
        const QString tempId = issued.data().toObject().value("temp_image_id").toString();
        // The address is on the service itself but outside the API path, which is why it is used
        // whole and not through url().
        QVERIFY(url.startsWith(m_svc.origin + "/storage/"));
        QVERIFY(!tempId.isEmpty());

        // Orientation 6 means that the picture has to be turned by 90 degrees for display, so
        // width and height change places.
        const QByteArray body = withOrientation(m_jpeg, 6);
        // No access token is sent: the issued address alone gives permission for the PUT.
        const auto put = m_api->http.send("PUT", QUrl(url), body, {}, "image/jpeg");
        QCOMPARE(put.status, 200);
        VERIFY_ERROR(m_api->http.send("PUT", QUrl(url), body, {}, "image/jpeg"),
                     403); // used once only

        const auto verified = m_api->post("events/images/verify/", {{"temp_image_id", tempId}});
        QCOMPARE(verified.status, 200);
        QCOMPARE(verified.data().toObject().value("processing_started").toBool(), true);
        // Verifying uses up the temporary id, so a repeat is an error and cannot add the image
        // twice.
        VERIFY_ERROR(m_api->post("events/images/verify/", {{"temp_image_id", tempId}}), 400);

        // The 300 seeded images fill offsets 0 to 299, so a page from 300 holds just the new one.
        // It is read straight after verify without polling, so the smaller sizes must be ready by
        // the first listing.
        const auto last =
            m_api->get("events/gallery-images?gallery_id=" + m_gallery + "&offset=300&limit=100")
                .json();
        QCOMPARE(last.value("count").toInt(), 301);
        const QJsonObject image = last.value("results").toArray().last().toObject();
        QCOMPARE(image.value("file_name").toString(), name);
        // The EXIF orientation is applied: a landscape picture turned upright.
        const QJsonObject small = image.value("small").toObject();
        // If the tag were ignored, the width would be 400 and the height less.
        QVERIFY2(small.value("height").toInt() == 400 && small.value("width").toInt() < 400,
                 qPrintable(QJsonDocument(small).toJson()));
        // The original is kept as sent, EXIF block included, so its size is that of the uploaded
        // body and not of a re-encoded picture.
        QCOMPARE(image.value("raw_image").toObject().value("size").toInt(), body.size());
        for (const char *size : {"small", "medium", "large"}) {
            const auto file =
                m_api->http.send("GET", QUrl(image.value(size).toObject().value("url").toString()));
            QCOMPARE(file.status, 200);
            QVERIFY(isJpeg(file.body));
            // The size stated in the listing has to match the bytes that are served.
            QCOMPARE(file.body.size(), image.value(size).toObject().value("size").toInt());
        }
        QCOMPARE(m_api->http
                     .send("GET", QUrl(image.value("raw_image").toObject().value("url").toString()))
                     .body,
                 body);

        // The service's own tally: the refused second PUT and second verify are not counted. The
        // arrays are compared whole, so an earlier upload to this gallery by another test would
        // break this check.
        const auto counts = m_api->dev("GET", "uploads?gallery_id=" + m_gallery).json();
        QCOMPARE(counts.value("puts").toArray(),
                 (QJsonArray{QJsonObject{{"file_name", name}, {"count", 1}}}));
        QCOMPARE(counts.value("verified").toArray(),
                 (QJsonArray{QJsonObject{{"file_name", name}, {"count", 1}}}));

        // The same name again is refused before any bytes move.
        const auto again =
            m_api->post("events/images/upload/", {{"filename", name}, {"gallery_id", m_gallery}});
        VERIFY_ERROR(again, 400);
        QCOMPARE(again.json().value("error_code").toString(),
                 QStringLiteral("GALLERY_IMAGE_EXISTS"));
        // This name was not uploaded here, so the duplicate check has to cover the seeded images
        // too.
        QCOMPARE(m_api
                     ->post("events/images/upload/",
                            {{"filename", "RK_0001.jpg"}, {"gallery_id", m_gallery}})
                     .json()
                     .value("error_code")
                     .toString(),
                 QStringLiteral("GALLERY_IMAGE_EXISTS"));
    }

    void uploadRefusals()
    {
        // Asks for a fresh address and temporary id for each case, because a refused PUT can spend
        // the address.
        auto issue = [&](const QString &name) {
            return m_api
                ->post("events/images/upload/", {{"filename", name}, {"gallery_id", m_gallery}})
                .data()
                .toObject();
        };
        // Not a JPEG by its first bytes: refused, and the address cannot be used again.
        QJsonObject u = issue("fake.jpg");
        // The content type claims a JPEG while the bytes say otherwise, so the service has to look
        // at the content.
        VERIFY_ERROR(m_api->http.send("PUT", QUrl(u.value("upload_url").toString()),
                                      QByteArray("GIF89a not a jpeg"), {}, "image/jpeg"),
                     400);
        VERIFY_ERROR(m_api->http.send("PUT", QUrl(u.value("upload_url").toString()), m_jpeg, {},
                                      "image/jpeg"),
                     403);
        // The temporary id exists, but no accepted bytes belong to it, which gives 400 where an
        // unknown id gives 404.
        const auto notReceived =
            m_api->post("events/images/verify/", {{"temp_image_id", u.value("temp_image_id")}});
        VERIFY_ERROR(notReceived, 400);

        // A changed signature or temporary id.
        u = issue("tampered.jpg");
        QString url = u.value("upload_url").toString();
        // Overwrites the last four characters, so the address keeps its length and differs in
        // nothing else.
        url.replace(url.size() - 4, 4, "0000");
        VERIFY_ERROR(m_api->http.send("PUT", QUrl(url), m_jpeg, {}, "image/jpeg"), 403);
        // Starts again from the intact address, so that the second change is tested alone.
        url = u.value("upload_url").toString();
        // "/storage/" has 9 characters, so the replaced eight begin 8 characters after it.
        url.replace(m_svc.origin.size() + 17, 8, "00000000");
        VERIFY_ERROR(m_api->http.send("PUT", QUrl(url), m_jpeg, {}, "image/jpeg"), 403);

        // A file name must not contain a path separator.
        VERIFY_ERROR(m_api->post("events/images/upload/",
                                 {{"filename", "a/b.jpg"}, {"gallery_id", m_gallery}}),
                     400);
        VERIFY_ERROR(m_api->post("events/images/upload/",
                                 {{"filename", "x.jpg"},
                                  {"gallery_id", "00000000-0000-4000-8000-000000000000"}}),
                     404);
        // A gallery of the other business gives the same 404 as one that does not exist, so the
        // answer does not tell the two apart.
        VERIFY_ERROR(m_api->post("events/images/upload/",
                                 {{"filename", "x.jpg"},
                                  {"gallery_id", m_api->stateId("other_gallery_id")}}),
                     404);
        VERIFY_ERROR(m_api->post("events/images/verify/",
                                 {{"temp_image_id", "00000000-0000-4000-8000-000000000000"}}),
                     404);

        // Bytes that were refused must not be counted as a received upload.
        const auto counts = m_api->dev("GET", "uploads?gallery_id=" + m_gallery).json();
        for (const auto &v : counts.value("puts").toArray())
            QVERIFY(v.toObject().value("file_name").toString() != "fake.jpg");
    }

    void expiredAndOversizedUploadsAreRefused()
    {
        // The limits are command-line options, so they need a process of their own. Port 0 and a
        // separate temporary folder let it run beside the shared service, and its destructor stops
        // it when the test ends.
        ServiceProcess strict;
        QVERIFY(strict.start({"--upload-url-ttl", "2s", "--max-upload-mb", "1"}));
        ApiSession api(strict);
        QVERIFY(api.signInAs());
        // Read from this service, since the shared m_gallery belongs to the other process.
        const QString gallery = api.stateId("digital_gallery_id");
        const auto big =
            api.post("events/images/upload/", {{"filename", "big.jpg"}, {"gallery_id", gallery}});
        // Starts with a real JPEG, so the refusal is due to the size and not to the content. The 2
        // MiB of zeros alone exceed the limit of 1 MB.
        const QByteArray tooLarge = m_jpeg + QByteArray(2 * 1024 * 1024, '\0');
        const auto refused =
            api.http.send("PUT", QUrl(big.data().toObject().value("upload_url").toString()),
                          tooLarge, {}, "image/jpeg");
        // The service may answer and close while the client is still sending. The client then sees
        // either the 413 or a broken connection, and both count as refused.
        QVERIFY2(refused.status == 413 || refused.error != QNetworkReply::NoError,
                 refused.body.constData());

        const auto late =
            api.post("events/images/upload/", {{"filename", "late.jpg"}, {"gallery_id", gallery}});
        QCOMPARE(late.status, 200);
        // The address lives for 2 seconds; the longer wait leaves a margin of 1.5 seconds.
        QTest::qWait(3500);
        VERIFY_ERROR(api.http.send("PUT",
                                   QUrl(late.data().toObject().value("upload_url").toString()),
                                   m_jpeg, {}, "image/jpeg"),
                     403);
        // Neither the oversized nor the late upload was recorded.
        QCOMPARE(
            api.dev("GET", "uploads?gallery_id=" + gallery).json().value("puts").toArray().size(),
            0);
    }

    void reorderAndDelete()
    {
        // A gallery of its own, so that moving and deleting images does not disturb the counts of
        // the large one.
        const QString gallery = m_api->stateId("small_gallery_id");
        // Fetches the order from the service on each call; a limit of 100 covers the six images in
        // one page.
        auto ids = [&] {
            QStringList out;
            for (const auto &v :
                 m_api->get("events/gallery-images?gallery_id=" + gallery + "&offset=0&limit=100")
                     .json()
                     .value("results")
                     .toArray())
                out << v.toObject().value("id").toString();
            return out;
        };
        QStringList before = ids();
        QCOMPARE(before.size(), 6);
        // Positions count from 1, so this moves the last image to the front.
        QCOMPARE(m_api
                     ->post("events/gallery-images/reorder/",
                            {{"image_id", before.last()}, {"position", 1}})
                     .status,
                 200);
        QStringList after = ids();
        QCOMPARE(after.first(), before.last());
        // The others keep their order: a b c d e f becomes f a b c d e.
        QCOMPARE(after.mid(1), before.mid(0, 5));
        // A position beyond the end means the last place, which also restores the starting order
        // for the checks below.
        QCOMPARE(m_api
                     ->post("events/gallery-images/reorder/",
                            {{"image_id", after.first()}, {"position", 99}})
                     .status,
                 200);
        QCOMPARE(ids(), before);
        // The position has to be a JSON number; the text "2" is refused, not converted.
        VERIFY_ERROR(m_api->post("events/gallery-images/reorder/",
                                 {{"image_id", before.first()}, {"position", "2"}}),
                     400);

        // One unknown id: nothing is deleted.
        VERIFY_ERROR(m_api->post("events/gallery-images/bulk-delete/",
                                 {{"image_ids",
                                   QJsonArray{before[0], "00000000-0000-4000-8000-000000000000"}}}),
                     404);
        // The request also named a valid image, so six remaining images show that a bulk delete is
        // all or nothing.
        QCOMPARE(ids().size(), 6);
        VERIFY_ERROR(m_api->post("events/gallery-images/bulk-delete/",
                                 {{"image_ids", QJsonArray{m_api->stateId("other_image_id")}}}),
                     404);
        // Taken before the deletion, because the listing no longer offers this address afterwards.
        const QString smallUrl =
            m_api->get("events/gallery-images?gallery_id=" + gallery + "&offset=0&limit=1")
                .json()
                .value("results")
                .toArray()
                .first()
                .toObject()
                .value("small")
                .toObject()
                .value("url")
                .toString();
        QCOMPARE(m_api
                     ->post("events/gallery-images/bulk-delete/",
                            {{"image_ids", QJsonArray{before[0], before[1]}}})
                     .status,
                 200);
        QCOMPARE(ids(), before.mid(2));
        // Deleting an image also withdraws its files, not just its entry in the list.
        QCOMPARE(m_api->http.send("GET", QUrl(smallUrl)).status, 404);
    }

    void gallerySettings()
    {
        const QString path = "events/galleries/" + m_api->stateId("ai_gallery_id") + "/";
        for (const char *key : {"is_published", "enable_watermark", "upload_original"}) {
            // Setting true and then false makes at least one real change whatever the seeded value
            // was, and leaves the flag off.
            for (bool value : {true, false}) {
                const auto r = m_api->patch(path, {{key, value}});
                QCOMPARE(r.status, 200);
                // This reply holds the gallery at its top level, without a "data" wrapper. A
                // missing key would read as false, so the round with true is the one that proves
                // the key is there.
                QCOMPARE(r.json().value(key).toBool(), value);
            }
        }
    }

    void photoSelections()
    {
        // The seeded selection has 12 images out of at most 30; the counts below build on that, so
        // the order of the steps matters.
        const QString gallery = m_api->stateId("photo_selection_gallery_id");
        const QString base = "events/gallery-selection/" + gallery + "/";
        const QJsonObject info = m_api->get(base).data().toObject();
        QCOMPARE(info.value("max_selections").toInt(), 30);
        QCOMPARE(info.value("selected_images_count").toInt(), 12);
        QCOMPARE(info.value("is_locked").toBool(), false);
        QVERIFY(info.value("auto_lock").isBool());

        // The list is paged at the top level, whereas the summary above sits inside "data".
        const auto page = m_api->get(base + "selections/?offset=0&limit=50").json();
        QCOMPARE(page.value("count").toInt(), 12);
        const QJsonArray entries = page.value("results").toArray();
        QCOMPARE(entries.size(), 12);
        // A selection entry has a numeric id of its own. The gallery image it refers to is in
        // "image" and has a text id.
        QVERIFY(entries.first().toObject().value("id").isDouble());
        const QJsonObject details = entries.first().toObject().value("image_details").toObject();
        QVERIFY(details.value("file_name").toString().endsWith(".jpg"));
        QVERIFY(isJpeg(
            m_api->http
                .send("GET", QUrl(details.value("raw_image").toObject().value("url").toString()))
                .body));

        // What a client does: select more images.
        QStringList unselected;
        for (const auto &v :
             m_api->get("events/gallery-images?gallery_id=" + gallery + "&offset=0&limit=100")
                 .json()
                 .value("results")
                 .toArray())
            unselected << v.toObject().value("id").toString();
        // Takes away what is already selected. The steps below need at least three images to
        // remain.
        for (const auto &e : entries)
            unselected.removeAll(e.toObject().value("image").toString());
        // Selections are made by a client, so the test submits them through the dev call. Two new
        // images raise the count from 12 to 14.
        QCOMPARE(m_api
                     ->dev("POST", "galleries/" + gallery + "/selections",
                           {{"image_ids", QJsonArray{unselected[0], unselected[1]}}})
                     .status,
                 200);
        QCOMPARE(m_api->get(base).data().toObject().value("selected_images_count").toInt(), 14);

        QCOMPARE(m_api->post(base + "lock/").status, 200);
        QCOMPARE(m_api->get(base).data().toObject().value("is_locked").toBool(), true);
        // The third image is still unselected, so 409 can come only from the lock and not from a
        // repeated choice. The same image is used again once the gallery is unlocked.
        QCOMPARE(m_api
                     ->dev("POST", "galleries/" + gallery + "/selections",
                           {{"image_ids", QJsonArray{unselected[2]}}})
                     .status,
                 409);
        QCOMPARE(m_api->post(base + "unlock/").status, 200);
        // Automatic locking takes effect with the next submission, so that submission itself still
        // succeeds.
        QCOMPARE(m_api->post(base + "auto-lock/", {{"status", "on"}}).status, 200);
        QCOMPARE(m_api
                     ->dev("POST", "galleries/" + gallery + "/selections",
                           {{"image_ids", QJsonArray{unselected[2]}}})
                     .status,
                 200);
        QCOMPARE(m_api->get(base).data().toObject().value("is_locked").toBool(),
                 true); // locked itself after the submission
        QCOMPARE(m_api->post(base + "auto-lock/", {{"status", "off"}}).status, 200);
        QCOMPARE(m_api->get(base).data().toObject().value("auto_lock").toBool(), false);

        QCOMPARE(m_api->post(base + "max-count/", {{"count", 40}}).status, 200);
        QCOMPARE(m_api->get(base).data().toObject().value("max_selections").toInt(), 40);
        // The maximum has to be at least 1 and a JSON number, so both 0 and the text "40" are
        // refused.
        VERIFY_ERROR(m_api->post(base + "max-count/", {{"count", 0}}), 400);
        VERIFY_ERROR(m_api->post(base + "max-count/", {{"count", "40"}}), 400);
        // The switch takes the texts "on" and "off", not a boolean.
        VERIFY_ERROR(m_api->post(base + "auto-lock/", {{"status", true}}), 400);
        VERIFY_ERROR(m_api->get("events/gallery-selection/" + m_gallery + "/"),
                     404); // a digital gallery has no selection
        // A separate session keeps m_api signed in as the demo user. The gallery exists, but for
        // the other business it answers 404.
        ApiSession other(m_svc);
        QVERIFY(other.signInAs(true));
        VERIFY_ERROR(other.post(base + "lock/"), 404);
        VERIFY_ERROR(other.get(base + "selections/?offset=0&limit=50"), 404);
    }

    void injectedFaults()
    {
        // A status, for the next request only.
        QCOMPARE(m_api->dev("POST", "faults", {{"path", "user/profile"}, {"status", 503}}).status,
                 201);
        // The pattern is not anchored, so "user/profile" matches inside the full path. Without a
        // count a fault serves one request, and the next one gets the real answer.
        VERIFY_ERROR(m_api->get("user/profile/"), 503);
        QCOMPARE(m_api->get("user/profile/").status, 200);

        // A body and a method, for two requests.
        QCOMPARE(m_api
                     ->dev("POST", "faults",
                           {{"path", "^/api/v5/events/$"},
                            {"method", "GET"},
                            {"status", 200},
                            {"body", QJsonObject{{"result", false}, {"message", "Maintenance"}}},
                            {"count", 2}})
                     .status,
                 201);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(m_api->get("events/").json().value("message").toString(),
                     QStringLiteral("Maintenance"));
        // The third request is past the count of 2 and gets the real list.
        QVERIFY(m_api->get("events/").json().contains("results"));

        // A delay.
        QCOMPARE(m_api->dev("POST", "faults", {{"path", "dashboard"}, {"delay_ms", 1200}}).status,
                 201);
        QElapsedTimer t;
        t.start();
        QCOMPARE(m_api->get("dashboard/").status, 200);
        // Allows 100 ms less than the delay, for differences between timers.
        QVERIFY(t.elapsed() >= 1100);

        // A dropped connection on the upload itself; a new address works afterwards. Each attempt
        // counts: the network layer may repeat a request once on a closed connection.
        QCOMPARE(
            m_api
                ->dev("POST", "faults",
                      {{"path", "^/storage/"}, {"method", "PUT"}, {"drop", true}, {"count", 3}})
                .status,
            201);
        // Asking for an address goes to the API path, so the fault on "/storage/" leaves this step
        // alone.
        auto u = m_api
                     ->post("events/images/upload/",
                            {{"filename", "dropped.jpg"}, {"gallery_id", m_gallery}})
                     .data()
                     .toObject();
        const auto dropped = m_api->http.send("PUT", QUrl(u.value("upload_url").toString()), m_jpeg,
                                              {}, "image/jpeg");
        // With the connection dropped there is no status line, so the status stays 0 and the
        // reason is in error.
        QCOMPARE(dropped.status, 0);
        QVERIFY(dropped.error != QNetworkReply::NoError);
        // One PUT need not spend the three uses, and a remaining one would drop the next upload
        // too.
        QCOMPARE(m_api->dev("DELETE", "faults").status, 200);
        // Searches the raw text of the reply, so the name may appear neither among the puts nor
        // among the verified files.
        QVERIFY(m_api->dev("GET", "uploads?gallery_id=" + m_gallery).body.count("dropped.jpg") ==
                0);
        // The same name is accepted again because the failed upload never became a gallery image.
        u = m_api
                ->post("events/images/upload/",
                       {{"filename", "dropped.jpg"}, {"gallery_id", m_gallery}})
                .data()
                .toObject();
        QCOMPARE(m_api->http
                     .send("PUT", QUrl(u.value("upload_url").toString()), m_jpeg, {}, "image/jpeg")
                     .status,
                 200);

        // An injected status on the storage address: the bytes are not taken.
        QCOMPARE(m_api
                     ->dev("POST", "faults",
                           {{"path", "^/storage/"}, {"method", "PUT"}, {"status", 500}})
                     .status,
                 201);
        u = m_api
                ->post("events/images/upload/",
                       {{"filename", "refused.jpg"}, {"gallery_id", m_gallery}})
                .data()
                .toObject();
        VERIFY_ERROR(m_api->http.send("PUT", QUrl(u.value("upload_url").toString()), m_jpeg, {},
                                      "image/jpeg"),
                     500);
        // The same address works now: the injected 500 came before the upload was handled and did
        // not spend it, unlike a refusal for wrong content.
        QCOMPARE(m_api->http
                     .send("PUT", QUrl(u.value("upload_url").toString()), m_jpeg, {}, "image/jpeg")
                     .status,
                 200);

        // Clearing.
        QCOMPARE(
            m_api->dev("POST", "faults", {{"path", "user/profile"}, {"status", 500}, {"count", 5}})
                .status,
            201);
        QCOMPARE(m_api->dev("DELETE", "faults").status, 200);
        QCOMPARE(m_api->get("user/profile/").status, 200);
        // The path is a regular expression and is checked when the fault is added, so a broken
        // pattern fails here and not at a later request.
        QCOMPARE(m_api->dev("POST", "faults", {{"path", "(unclosed"}, {"status", 500}}).status,
                 400);
        // A fault needs an effect such as a status, a delay or a drop; a path alone is refused.
        QCOMPARE(m_api->dev("POST", "faults", {{"path", "x"}}).status, 400);
    }

    void concurrentRequestsAreServed()
    {
        // Several clients at once, reads and writes mixed.
        std::vector<std::unique_ptr<ApiSession>> sessions;
        // The replies belong to the network managers inside the sessions, so the sessions have to
        // stay alive until the last reply has been read.
        QList<QNetworkReply *> replies;
        // Six sessions with four requests give 24 in flight. Each session has its own network
        // manager and thus its own connections, as separate clients would.
        for (int i = 0; i < 6; ++i) {
            sessions.push_back(std::make_unique<ApiSession>(m_svc));
            // Shares the existing token instead of signing in six times.
            sessions.back()->access = m_api->access;
            for (int j = 0; j < 4; ++j) {
                // In each session, j = 1 lists events, j = 3 changes the profile name, and 0 and 2
                // read the profile: 18 reads against 6 writes of the same record.
                QNetworkRequest req(
                    sessions.back()->url(j == 1 ? "events/?offset=0&limit=9" : "user/profile/"));
                req.setRawHeader("Authorization", "Bearer " + m_api->access.toUtf8());
                req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
                // Uses the manager directly, because Http::send would wait for each reply and the
                // requests would run one after another.
                replies << (j == 3 ? sessions.back()->http.nam().sendCustomRequest(
                                         req, "PATCH", QByteArray("{\"name\":\"Aarav\"}"))
                                   : sessions.back()->http.nam().get(req));
            }
        }
        // Runs the event loop while it checks, which is what moves the transfers forward; the 60
        // seconds are for all 24 together.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(replies.begin(), replies.end(),
                                             [](QNetworkReply *r) { return r->isFinished(); }),
                                 60000);
        for (auto *r : replies) {
            // A request that failed without an answer reads as 0, so this catches lost connections
            // as well as error statuses.
            QCOMPARE(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            r->deleteLater();
        }
    }

private:
    // Declared before m_api, which keeps a reference to it, so the session is destroyed first.
    ServiceProcess m_svc;
    std::unique_ptr<ApiSession> m_api;
    QString m_gallery;
    QByteArray m_jpeg;
};

// A core application without a display is enough: the tests need an event loop for the network and
// the child process, but no windows.
QTEST_GUILESS_MAIN(ServiceGalleryTest)
#include "service_gallery_test.moc"
