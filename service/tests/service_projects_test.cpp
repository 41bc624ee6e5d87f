// Projects, statuses, event types and folders; tenancy and bad input.
#include "service_fixture.h"

// All tests share one service and one signed-in session, so data left by one is seen by the next.
// Qt Test runs the slots in declaration order, and the listing test relies on it: it expects
// exactly 20 projects and must run before the test that creates more.
class ServiceProjectsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other slots. The service has to be up before a session is built on it,
    // and a failure here stops the remaining tests from running.
    void initTestCase()
    {
        QVERIFY(m_svc.start());
        m_api = std::make_unique<ApiSession>(m_svc);
        QVERIFY(m_api->signInAs());
    }

    void projectListPagesNineAtATime()
    {
        QStringList seen;
        // Twenty projects in pages of nine give 9, 9 and 2, so the last offset also covers a
        // partly filled page.
        for (int offset : {0, 9, 18}) {
            const auto r = m_api->get(QString("events/?offset=%1&limit=9").arg(offset));
            QCOMPARE(r.status, 200);
            const QJsonObject page = r.json();
            QCOMPARE(page.value("count").toInt(), 20);
            QCOMPARE(page.value("limit").toInt(), 9);
            QCOMPARE(page.value("offset").toInt(), offset);
            const QJsonArray results = page.value("results").toArray();
            QCOMPARE(results.size(), offset == 18 ? 2 : 9);
            for (const auto &v : results) {
                const QJsonObject p = v.toObject();
                // Pages must not overlap. Together with the final size check this proves that the
                // three pages hold 20 different projects, with none repeated or skipped.
                QVERIFY(!seen.contains(p.value("id").toString()));
                seen << p.value("id").toString();
                // The wire types the client decodes strictly.
                QVERIFY(p.value("id").isString());
                QVERIFY(p.value("title").isString());
                QVERIFY(p.value("event_type").isDouble());
                QVERIFY(p.value("status").isDouble());
                QVERIFY(p.value("status_name").isString());
                QVERIFY(p.value("business").isString());
                QVERIFY(p.value("gallery_pin").isDouble());
                QVERIFY(p.value("photo_count").isDouble());
                QVERIFY(p.value("names_data").isObject());
                // An unparsable or missing date yields an invalid QDate, so this one check covers
                // both presence and format.
                QVERIFY(QDate::fromString(p.value("date").toString(), Qt::ISODate).isValid());
                QVERIFY(
                    QDateTime::fromString(p.value("created_at").toString(), Qt::ISODate).isValid());
            }
        }
        QCOMPARE(seen.size(), 20);
    }

    void statusesAndEventTypes()
    {
        const auto statuses = m_api->get("events/statuses/?offset=0&limit=20").json();
        QStringList names;
        for (const auto &v : statuses.value("results").toArray()) {
            QVERIFY(v.toObject().value("id").isDouble());
            names << v.toObject().value("name").toString();
        }
        // The list comparison depends on order, so the statuses must arrive in this sequence as
        // well as with these names.
        QCOMPARE(names, (QStringList{"scheduled", "in progress", "completed", "cancelled"}));

        const auto types =
            m_api->get("events/types/?offset=0&limit=100").json().value("results").toArray();
        QVERIFY(types.size() >= 3);
        // Collects how many name fields the types have. The check after the loop needs a type with
        // none, one with a single field and one with two, since a project's title is built from
        // these fields.
        QSet<int> fieldCounts;
        for (const auto &v : types) {
            const QJsonObject t = v.toObject();
            QVERIFY(t.value("event_type_name").isString());
            const QJsonArray fields = t.value("name_fields").toArray();
            fieldCounts << fields.size();
            for (const auto &f : fields) {
                QVERIFY(f.toObject().value("id").isDouble());
                QVERIFY(f.toObject().value("field_name").isString());
                QVERIFY(f.toObject().value("position").isDouble());
            }
        }
        QVERIFY(fieldCounts.contains(0) && fieldCounts.contains(1) && fieldCounts.contains(2));
    }

    void createUpdateAndDeleteAProject()
    {
        // The form's create body: no title, names keyed by the type's fields, status as a number.
        const QJsonObject body{
            {"event_type", 1},
            {"status", QJsonValue::Null},
            {"date", "2027-01-05"},
            {"venue", "Sea Lawn"},
            {"venue_address", "Juhu"},
            {"note", ""},
            {"names", QJsonObject{{"bride_name", "Asha"}, {"groom_name", "Neel"}}}};
        // The null status is accepted and becomes "scheduled", and the missing title is put
        // together from the two names as "Asha & Neel".
        const auto created = m_api->post("events/", body);
        QCOMPARE(created.status, 201);
        const QJsonObject p = created.json();
        QCOMPARE(p.value("title").toString(), QStringLiteral("Asha & Neel"));
        QCOMPARE(p.value("event_type").toInt(), 1);
        QCOMPARE(p.value("status_name").toString(), QStringLiteral("scheduled"));
        QCOMPARE(p.value("date").toString(), QStringLiteral("2027-01-05"));
        QCOMPARE(p.value("gallery_count").toInt(), 0);
        const QString id = p.value("id").toString();
        // A new project must come first in the listing, so the first entry of the first page is
        // enough to find it.
        QCOMPARE(m_api->get("events/?offset=0&limit=9")
                     .json()
                     .value("results")
                     .toArray()
                     .first()
                     .toObject()
                     .value("id")
                     .toString(),
                 id);

        // A status change sends the id as text.
        const auto status = m_api->patch("events/" + id + "/", {{"status", "3"}});
        QCOMPARE(status.status, 200);
        // The text "3" comes back as the number 3. `toInt` would give 0 for a string, so this also
        // checks the type in the reply.
        QCOMPARE(status.json().value("status").toInt(), 3);
        QCOMPARE(status.json().value("status_name").toString(), QStringLiteral("completed"));
        // A patch with a single field is enough; the remaining fields need not be sent along.
        QCOMPARE(m_api->patch("events/" + id + "/", {{"title", "Asha and Neel"}})
                     .json()
                     .value("title")
                     .toString(),
                 QStringLiteral("Asha and Neel"));

        // PUT is a full update, so it starts from a copy of the create body and changes fields on
        // top. The name value is deliberately a number, to see that it survives as one.
        QJsonObject update = body;
        update.insert("title", "Renamed");
        update.insert("id", id);
        update.insert("status", 2);
        update.insert("names", QJsonObject{{"event_name", 7}});
        const auto put = m_api->put("events/" + id + "/", update);
        QCOMPARE(put.status, 200);
        QCOMPARE(put.json().value("title").toString(), QStringLiteral("Renamed"));
        // Would read 0 if the service had turned the 7 into text.
        QCOMPARE(put.json().value("names_data").toObject().value("event_name").toInt(), 7);
        update.insert("status", QJsonValue::Null); // a full update without a status keeps it
        // The same null that meant "scheduled" at creation leaves the status at 2 here.
        QCOMPARE(m_api->put("events/" + id + "/", update).json().value("status").toInt(), 2);

        // A type without name fields takes its title from "event_name".
        const auto other = m_api->post("events/", {{"event_type", 3},
                                                   {"status", 1},
                                                   {"date", "2027-02-01"},
                                                   {"venue", ""},
                                                   {"venue_address", ""},
                                                   {"note", ""},
                                                   {"names", QJsonObject{{"event_name", "Gala"}}}});
        // This project is not deleted, so it stays in the shared service and raises the project
        // count for the tests after this one.
        QCOMPARE(other.json().value("title").toString(), QStringLiteral("Gala"));

        const auto deleted = m_api->del("events/" + id + "/");
        QCOMPARE(deleted.status, 200);
        QCOMPARE(deleted.data().toObject().value("result").toBool(), true);
        // Once deleted, the project is unknown to reads and to a second delete alike, so deleting
        // twice gives 404 and not another success.
        VERIFY_ERROR(m_api->get("events/" + id + "/"), 404);
        VERIFY_ERROR(m_api->del("events/" + id + "/"), 404);
    }

    void coverImageUploadAndRemoval()
    {
        const QString id = m_api->state().value("project_ids").toArray().at(3).toString();
        // A real JPEG to send: one of the demo pictures.
        const auto images =
            m_api->get("events/gallery-images?gallery_id=" + m_api->stateId("small_gallery_id") +
                       "&offset=0&limit=1");
        const QByteArray jpeg = m_api->http
                                    .send("GET", QUrl(images.json()
                                                          .value("results")
                                                          .toArray()
                                                          .first()
                                                          .toObject()
                                                          .value("raw_image")
                                                          .toObject()
                                                          .value("url")
                                                          .toString()))
                                    .body;
        // Checked before use, so that a failed download shows up here and not as a refused cover.
        QVERIFY(isJpeg(jpeg));

        auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QVariant("form-data; name=\"cover_image\"; filename=\"cover.jpg\""));
        part.setHeader(QNetworkRequest::ContentTypeHeader, QVariant("image/jpeg"));
        part.setBody(jpeg);
        multipart->append(part);
        // The plain body and content type arguments stay empty because the picture travels in the
        // multipart passed last.
        const auto r = m_api->http.send("PATCH", m_api->url("events/" + id + "/"), {},
                                        m_api->access, {}, 60000, multipart);
        QCOMPARE(r.status, 200);
        const QString cover = r.json().value("cover_image").toString();
        // The reply carries a complete address on this service, which can be fetched as it stands.
        QVERIFY(cover.startsWith(m_svc.origin + "/media/"));
        QVERIFY(isJpeg(m_api->http.send("GET", QUrl(cover)).body)); // no credentials needed

        // The file name ends in .jpg but the content is plain text, so the name alone must not get
        // it accepted. A new multipart is built because the first one has already been sent.
        auto *bad = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart text;
        text.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QVariant("form-data; name=\"cover_image\"; filename=\"x.jpg\""));
        text.setBody("this is not an image");
        bad->append(text);
        VERIFY_ERROR(m_api->http.send("PATCH", m_api->url("events/" + id + "/"), {}, m_api->access,
                                      {}, 60000, bad),
                     400);

        // Removal is a GET on its own path. The address kept from the upload is then needed to
        // show that the file is gone too, since the project now reports null.
        const auto removed = m_api->get("events/" + id + "/remove-cover-image/");
        QCOMPARE(removed.status, 200);
        QVERIFY(removed.json().value("cover_image").isNull());
        QCOMPARE(m_api->http.send("GET", QUrl(cover)).status, 404);
    }

    void foldersOfAProject()
    {
        const QString project = m_api->stateId("wedding_project_id");
        const auto page = m_api->get("events/" + project + "/galleries/?offset=0&limit=30");
        QCOMPARE(page.status, 200);
        QCOMPARE(page.json().value("limit").toInt(), 30);
        // A set, because several folders may share a type; what matters is that types 1, 2 and 3
        // all occur and nothing else does.
        QSet<int> types;
        for (const auto &v : page.json().value("results").toArray()) {
            const QJsonObject g = v.toObject();
            types << g.value("type").toInt();
            // Each folder must point back to the project it was listed under.
            QCOMPARE(g.value("event").toString(), project);
            QVERIFY(g.value("is_published").isBool());
            QVERIFY(g.value("image_count").isDouble());
        }
        QCOMPARE(types, (QSet<int>{1, 2, 3}));

        // The create body sends the kind as text.
        const auto created = m_api->post(
            "events/galleries/", {{"event", project}, {"name", "Reception"}, {"type", "2"}});
        QCOMPARE(created.status, 201);
        // Sent as the text "2" and returned as a number, like the status of a project.
        QCOMPARE(created.json().value("type").toInt(), 2);
        const QString id = created.json().value("id").toString();
        QCOMPARE(m_api->patch("events/galleries/" + id + "/", {{"name", "Reception Picks"}})
                     .json()
                     .value("name")
                     .toString(),
                 QStringLiteral("Reception Picks"));
        QCOMPARE(m_api->get("events/gallery-selection/" + id + "/").status,
                 200); // a selection folder has its settings
        const auto deleted = m_api->del("events/galleries/" + id + "/");
        QCOMPARE(deleted.status, 200);
        QCOMPARE(deleted.data().toObject().value("result").toBool(), true);
        // The id was valid a moment ago, so the 404 comes from the deletion.
        VERIFY_ERROR(m_api->patch("events/galleries/" + id + "/", {{"name", "x"}}), 404);
        // "7" is made of digits and reads as a number, but it is no known kind, so it has to be
        // refused by value and not by format.
        VERIFY_ERROR(m_api->post("events/galleries/",
                                 {{"event", project}, {"name", "Bad kind"}, {"type", "7"}}),
                     400);
    }

    void anotherBusinessSeesNothingOfThisOne()
    {
        ApiSession other(m_svc);
        // The flag signs this session in as a different business, which owns a single project. The
        // shared session `m_api` stays signed in as the first one.
        QVERIFY(other.signInAs(true));
        const auto own = other.get("events/?offset=0&limit=9").json();
        QCOMPARE(own.value("count").toInt(), 1);
        QCOMPARE(own.value("results").toArray().first().toObject().value("id").toString(),
                 m_api->stateId("other_project_id"));

        // Both ids exist and belong to the first business. The refusals below therefore come from
        // ownership, and they answer 404 just as a deleted project does, which does not reveal
        // that the id is in use.
        const QString project = m_api->stateId("wedding_project_id");
        const QString gallery = m_api->stateId("digital_gallery_id");
        VERIFY_ERROR(other.get("events/" + project + "/"), 404);
        VERIFY_ERROR(other.patch("events/" + project + "/", {{"title", "Taken"}}), 404);
        VERIFY_ERROR(other.del("events/" + project + "/"), 404);
        VERIFY_ERROR(other.get("events/" + project + "/galleries/?offset=0&limit=30"), 404);
        VERIFY_ERROR(other.post("events/galleries/",
                                {{"event", project}, {"name", "Intruder"}, {"type", "1"}}),
                     404);
        VERIFY_ERROR(other.patch("events/galleries/" + gallery + "/", {{"is_published", false}}),
                     404);
        VERIFY_ERROR(
            other.get("events/gallery-images?gallery_id=" + gallery + "&offset=0&limit=100"), 404);
        // Read back through the owner's session: neither the refused rename nor the refused delete
        // may have had any effect.
        QCOMPARE(m_api->get("events/" + project + "/").json().value("title").toString(),
                 QStringLiteral("Riya & Kabir"));
    }

    // In the paths, %1 stands for a project id and %2 for a gallery id. Both are known only once
    // the service runs, so the test fills them in.
    void badInputIsRefusedWithAMessage_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("malformed json")
            << QByteArray("POST") << "events/" << QByteArray("{\"event_type\": 1,") << 400;
        // Valid JSON, but not an object, so parsing alone does not catch it.
        QTest::newRow("list body")
            << QByteArray("POST") << "events/" << QByteArray("[1, 2]") << 400;
        // Type 1 exists, so treating true as 1 would wrongly create a project here.
        QTest::newRow("type as bool")
            << QByteArray("POST") << "events/" << QByteArray("{\"event_type\": true}") << 400;
        QTest::newRow("missing type")
            << QByteArray("POST") << "events/" << QByteArray("{\"status\": 1}") << 400;
        QTest::newRow("unknown type")
            << QByteArray("POST") << "events/" << QByteArray("{\"event_type\": 99}") << 400;
        QTest::newRow("bad date") << QByteArray("POST") << "events/"
                                  << QByteArray("{\"event_type\": 1, \"date\": \"5 Jan\"}") << 400;
        QTest::newRow("names not an object")
            << QByteArray("POST") << "events/"
            << QByteArray("{\"event_type\": 1, \"names\": \"x\"}") << 400;
        // Status text is accepted when it holds digits, as "3" is in the update test; a word is
        // not.
        QTest::newRow("status not digits")
            << QByteArray("PATCH") << "events/%1/" << QByteArray("{\"status\": \"three\"}") << 400;
        QTest::newRow("unknown status")
            << QByteArray("PATCH") << "events/%1/" << QByteArray("{\"status\": 77}") << 400;
        // Two spaces, so a check for an empty string would not be enough.
        QTest::newRow("blank title")
            << QByteArray("PATCH") << "events/%1/" << QByteArray("{\"title\": \"  \"}") << 400;
        QTest::newRow("nothing to change")
            << QByteArray("PATCH") << "events/%1/" << QByteArray("{}") << 400;
        // The id is well formed but belongs to no project, hence 404 where the other rows expect
        // 400.
        QTest::newRow("unknown project")
            << QByteArray("PATCH") << "events/00000000-0000-4000-8000-000000000000/"
            << QByteArray("{\"title\": \"x\"}") << 404;
        QTest::newRow("bad offset")
            << QByteArray("GET") << "events/?offset=abc&limit=9" << QByteArray() << 400;
        QTest::newRow("flag as text") << QByteArray("PATCH") << "events/galleries/%2/"
                                      << QByteArray("{\"is_published\": \"yes\"}") << 400;
    }
    void badInputIsRefusedWithAMessage()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const QString project = m_api->stateId("wedding_project_id");
        // The whole reply is kept as text, so a change to any field it shows will be noticed after
        // the bad request.
        const QString before = m_api->get("events/" + project + "/").body;
        // `arg` replaces the lowest numbered marker present, so one argument also fills a path
        // that holds just %2. Paths without a marker are left alone, because `arg` would warn
        // about them.
        path = path.contains("%1")   ? path.arg(project)
               : path.contains("%2") ? path.arg(m_api->stateId("digital_gallery_id"))
                                     : path;
        VERIFY_ERROR(m_api->raw(method, path, body), status);
        QCOMPARE(QString(m_api->get("events/" + project + "/").body),
                 before); // nothing half-written
        // Catches a refused POST that created a project anyway, which the comparison of the single
        // project above would miss.
        QCOMPARE(m_api->get("events/?offset=0&limit=1").json().value("count").toInt(),
                 m_projectCount);
    }

    void oversizedBodiesAreRefused()
    {
        // Well-formed JSON of slightly more than 2 MiB, so its size is the reason to refuse it.
        const QByteArray huge = "{\"note\": \"" + QByteArray(2 * 1024 * 1024, 'x') + "\"}";
        VERIFY_ERROR(m_api->raw("POST", "events/", huge), 413);
        const QByteArray enormous(40 * 1024 * 1024, ' ');
        const auto r = m_api->raw("POST", "events/", enormous);
        // With 40 MiB the service may close the connection while the client is still sending. The
        // client then sees a network error instead of the 413, and both count as a refusal.
        QVERIFY(r.status == 413 || r.error != QNetworkReply::NoError);
        QCOMPARE(m_api->get("user/profile/").status, 200); // still serving
    }

    // Qt Test calls this before every test and every data row. It fetches the count only while it
    // is still zero, in practice before the first test; after that `cleanup` keeps it current.
    void init()
    {
        if (!m_projectCount)
            m_projectCount = m_api->get("events/?offset=0&limit=1").json().value("count").toInt();
    }
    // Runs after every test and data row, so the next one compares with the count its predecessor
    // left. After the update test has left its "Gala" project behind, for example, 20 becomes 21
    // and the bad input rows expect 21.
    void cleanup()
    {
        m_projectCount = m_api->get("events/?offset=0&limit=1").json().value("count").toInt();
    }

private:
    ServiceProcess m_svc;
    // Declared after the service, so it is destroyed first and the session never outlives the
    // process it talks to.
    std::unique_ptr<ApiSession> m_api;
    int m_projectCount = 0;
};

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(ServiceProjectsTest)
#include "service_projects_test.moc"
