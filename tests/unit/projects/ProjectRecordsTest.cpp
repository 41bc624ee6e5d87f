// The project, folder and form records: decoding rules, encodings, the folder lists, and the
// texts the project screens derive from a record.

#include "app/projects/ProjectFormat.h"
#include "data/api/ApiResponse.h"
#include "data/projects/Project.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace pivra;

namespace {

// Checks how JSON becomes project, folder, event type and form records, how these are written
// back, and which texts the screens get from them. No network is involved: JSON goes straight to
// the fromJson() functions, or is wrapped in a made-up 200 reply when the error path through
// ApiResponse is wanted. Most project tests start from one complete sample object and change or
// leave out single values. The folder tests work on shared pointers, because a project holds the
// same folder object in its full list and in a list for its kind.
HttpReply replyWith(const QJsonObject &body)
{
    HttpReply reply;
    reply.status = 200;
    reply.json = QJsonDocument(body);
    reply.rawBody = reply.json.toJson();
    return reply;
}

// The name falls back to the id, so tests that only look at order can leave it out. The type is
// optional because a folder without one is a case of its own.
GalleryPtr folder(const QString &id, std::optional<double> type, const QString &name = {})
{
    auto gallery = std::make_shared<Gallery>();
    gallery->id = id;
    gallery->type = type;
    gallery->name = name.isEmpty() ? id : name;
    return gallery;
}

// Reduces a list to its ids so that order and membership are compared in one step. A folder
// without an id shows up as an empty string and is not skipped.
QStringList ids(const QList<GalleryPtr> &list)
{
    QStringList out;
    for (const GalleryPtr &gallery : list)
        out << gallery->id.value_or(QString());
    return out;
}

// Holds 22 keys, two of which are the counts that are read but not written back. Tests that need a
// variation copy the object first.
const QJsonObject kFullProject{
    {"id", "p1"}, {"title", "Riya & Kabir"}, {"event_type", 1}, {"event_type_name", "Wedding"},
    {"business", "b1"}, {"business_name", "Lumen & Co. Studio"}, {"status", 2},
    {"status_name", "in progress"}, {"date", "2025-01-05"}, {"venue", "The Leela"},
    {"venue_address", "Lake Pichola"}, {"city", "Udaipur"}, {"note", "Bring drones"},
    {"cover_image", "https://example.test/c.jpg"}, {"gallery_pin", 4821},
    {"photo_selection_pin", 1290}, {"created_at", "2025-01-02T09:30:00Z"},
    {"updated_at", "2025-01-03T10:00:00Z"}, {"duration", 6},
    {"names_data", QJsonObject{{"bride_name", "Riya"}, {"groom_name", "Kabir"}}},
    {"photo_count", 120}, {"gallery_count", 3}};

} // namespace

class ProjectRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The display texts checked at the end are English with US date order, such as "Jan 5, 2025".
    // Fixing the default locale keeps them independent of the machine that runs the test.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void aProjectDecodesEveryField()
    {
        const Project p = Project::fromJson(kFullProject);
        QCOMPARE(p.id, QStringLiteral("p1"));
        QCOMPARE(p.eventType, 1);
        QCOMPARE(p.status, 2);
        QCOMPARE(p.galleryPin, 4821);
        QCOMPARE(p.duration, 6);
        QCOMPARE(p.photoCount, 120);
        QCOMPARE(p.galleryCount, 3);
        QCOMPARE(p.namesData.value("groom_name").toString(), QStringLiteral("Kabir"));
        // The sample gives a gallery_count of 3 but no folders. The count is a plain number from
        // the wire and is not tied to the length of the list.
        QVERIFY(p.galleries.isEmpty());

        // Every wire key, in the record's own names, and none of the counts.
        const QJsonObject json = p.toJson();
        // The 22 keys of the sample less the two counts.
        QCOMPARE(json.size(), 20);
        QVERIFY(!json.contains("photo_count") && !json.contains("gallery_count"));
        // Decoding the written form and writing it again must give the same object, so no key is
        // lost or changed in kind on the way.
        QCOMPARE(Project::fromJson(json).toJson(), json);
        // A missing key would read as undefined, for which isNull() is false. This therefore shows
        // that an unset title is written as an explicit null.
        QVERIFY(Project().toJson().value("title").isNull());
    }

    // Qt Test calls the function of the same name once for each row added here, and QFETCH picks
    // up the columns by name.
    void missingOrNullValuesGiveTheDefaults_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::newRow("missing") << QJsonObject{{"id", "p"}};
        // Null and absent must lead to the same record: counts become 0 and the names an empty
        // object, while the title stays unset.
        QTest::newRow("null") << QJsonObject{{"id", "p"}, {"names_data", QJsonValue::Null},
                                             {"photo_count", QJsonValue::Null},
                                             {"gallery_count", QJsonValue::Null},
                                             {"title", QJsonValue::Null}};
    }
    void missingOrNullValuesGiveTheDefaults()
    {
        QFETCH(QJsonObject, json);
        const Project p = Project::fromJson(json);
        QCOMPARE(p.photoCount, 0);
        QCOMPARE(p.galleryCount, 0);
        QVERIFY(p.namesData.isEmpty());
        QVERIFY(!p.title);
        QVERIFY(!p.eventType);
    }

    // Each row puts one value of the wrong JSON type into an otherwise valid project. Nothing is
    // converted: the text "2" is not taken as the number 2, and 12.5 is not rounded to a whole
    // pin.
    void aValueOfTheWrongKindFailsTheWholeDecode_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("event type as digits") << "event_type" << QJsonValue("3");
        QTest::newRow("status as text") << "status" << QJsonValue("2");
        QTest::newRow("fractional pin") << "gallery_pin" << QJsonValue(12.5);
        QTest::newRow("names as a list") << "names_data" << QJsonValue(QJsonArray{"a"});
        QTest::newRow("title as number") << "title" << QJsonValue(7);
        QTest::newRow("count as text") << "photo_count" << QJsonValue("12");
    }
    void aValueOfTheWrongKindFailsTheWholeDecode()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        // Works on a copy. insert() replaces the value under an existing key, so the row's value
        // is the one difference from a project that decodes.
        QJsonObject json = kFullProject;
        json.insert(key, value);
        // The decoder is passed in as a function, and its failure comes back as an unsuccessful
        // response with an error and no data. One bad field is enough; no half-filled record is
        // returned.
        const auto response = ApiResponse<Project>::getResponse(replyWith(json), &Project::fromJson);
        QVERIFY(!response.success);
        QVERIFY(!response.data);
        QCOMPARE(response.error->type(), ErrorType::fromJsonError);
    }

    void aPageOfProjectsDecodesEachElement()
    {
        const QJsonObject page{{"count", 20}, {"limit", 9}, {"offset", 18},
                               {"results", QJsonArray{kFullProject, QJsonObject{{"id", "p2"}}}}};
        const auto list = ProjectList::fromPagination(page);
        QCOMPARE(list.count, 20);
        QCOMPARE(list.offset, 18);
        QCOMPARE(list.results.size(), 2);
        // The second element has nothing but an id, so a sparse record does not stop the page from
        // decoding.
        QCOMPARE(list.results[1].id, QStringLiteral("p2"));
    }

    void foldersAreSortedIntoTheirKindLists()
    {
        Project p;
        p.addGallery(folder("d1", 1));
        p.addGallery(folder("s1", 2));
        p.addGallery(folder("a1", 3));
        // Type 5 and a missing type have no list of their own, so these two folders appear in the
        // full list alone.
        p.addGallery(folder("x5", 5));
        p.addGallery(folder("none", std::nullopt));
        p.addGallery(folder("d2", 1));
        QCOMPARE(ids(p.galleries), QStringList({"d1", "s1", "a1", "x5", "none", "d2"}));
        // d2 was added last, after folders of other kinds, and still follows d1: a kind list keeps
        // the order in which its folders were added.
        QCOMPARE(ids(p.digitalGalleries), QStringList({"d1", "d2"}));
        QCOMPARE(ids(p.photoSelectionGalleries), QStringList({"s1"}));
        QCOMPARE(ids(p.aiGalleries), QStringList({"a1"}));
        // The same object in both lists.
        QCOMPARE(p.galleries[0].get(), p.digitalGalleries[0].get());

        // Removing one leaves the others in their order.
        p.removeGallery(p.galleries[0]);
        QCOMPARE(ids(p.galleries), QStringList({"s1", "a1", "x5", "none", "d2"}));
        // The removal has to reach the kind list too, or the digital list would still show d1.
        QCOMPARE(ids(p.digitalGalleries), QStringList({"d2"}));
        // After the first removal the order is s1, a1, x5, none, d2, so index 2 is x5.
        p.removeGallery(p.galleries[2]); // type 5: only in galleries
        QCOMPARE(ids(p.galleries), QStringList({"s1", "a1", "none", "d2"}));

        // A renamed folder keeps its place in both lists; an unknown one is not added.
        p.addGallery(folder("d3", 1));
        // The folder passed in is a new object with the same id, so the match is made by id and
        // not by pointer.
        p.updateGallery(folder("d2", 1, "Renamed"));
        QCOMPARE(ids(p.galleries), QStringList({"s1", "a1", "none", "d2", "d3"}));
        QCOMPARE(p.galleries[3]->name, QStringLiteral("Renamed"));
        QCOMPARE(p.digitalGalleries[0]->name, QStringLiteral("Renamed"));
        // Both lists must take the new object. If one kept the old pointer, the two would show
        // different names for the same folder.
        QCOMPARE(p.galleries[3].get(), p.digitalGalleries[0].get());
        // Type 1 would have a place in the digital list, but the id is not known, so the update
        // changes nothing and the size stays at 5.
        p.updateGallery(folder("unknown", 1));
        QCOMPARE(p.galleries.size(), 5);

        p.clearGalleries();
        QVERIFY(p.galleries.isEmpty() && p.digitalGalleries.isEmpty() && p.aiGalleries.isEmpty()
                && p.photoSelectionGalleries.isEmpty());
    }

    void wireNumbersSelectKinds_data()
    {
        // An invalid QVariant stands for a number that is not there, which a plain double column
        // could not express.
        QTest::addColumn<QVariant>("number");
        QTest::addColumn<int>("kind");
        QTest::newRow("3") << QVariant(3.0) << int(GalleryTypes::aiGallery);
        QTest::newRow("2") << QVariant(2.0) << int(GalleryTypes::photoSelectionGallery);
        QTest::newRow("1") << QVariant(1.0) << int(GalleryTypes::digitalGallery);
        // Besides 3 and 2, the numbers tried here and the absent one give the digital kind. This
        // is looser than addGallery(), which keeps a folder of type 5 out of the digital list.
        QTest::newRow("0") << QVariant(0.0) << int(GalleryTypes::digitalGallery);
        QTest::newRow("7") << QVariant(7.0) << int(GalleryTypes::digitalGallery);
        QTest::newRow("absent") << QVariant() << int(GalleryTypes::digitalGallery);
    }
    void wireNumbersSelectKinds()
    {
        QFETCH(QVariant, number);
        QFETCH(int, kind);
        // Turns the table's variant back into the optional the function takes: an invalid variant
        // becomes nullopt, not 0.
        const std::optional<double> wire =
            number.isValid() ? std::optional<double>(number.toDouble()) : std::nullopt;
        QCOMPARE(int(galleryTypeFromNumber(wire)), kind);
    }

    void aFolderDecodesAndEncodesItsOwnKeys()
    {
        const Gallery g = Gallery::fromJson({{"id", "g"}, {"event", "p"}, {"name", "Haldi"},
                                             {"type", 2}, {"is_published", true},
                                             {"image_count", 4}});
        // The type is held as a double, so the whole number 2 from the wire compares equal to 2.0.
        QCOMPARE(g.type, 2.0);
        const QJsonObject json = g.toJson();
        // The project id is read from "event" but written as "event_id", so a folder's own output
        // is not a mirror of its input.
        QCOMPARE(json.value("event_id").toString(), QStringLiteral("p"));
        QVERIFY(!json.contains("event"));
        // The count is not kept, but it must still be a whole number.
        const auto bad = ApiResponse<Gallery>::getResponse(
            replyWith({{"id", "g"}, {"image_count", "4"}}), &Gallery::fromJson);
        QCOMPARE(bad.error->type(), ErrorType::fromJsonError);
    }

    void eventTypesKeepTheirNameFieldsInWireOrder()
    {
        // The field with position 2 is listed first on purpose. The record must keep the order of
        // the array and not sort by position or id. The description is an array here because it is
        // passed through as any JSON value, not as text.
        const EventType type = EventType::fromJson(
            {{"id", 1}, {"event_type_name", "Wedding"}, {"description", QJsonArray{1, "x"}},
             {"name_fields", QJsonArray{QJsonObject{{"id", 2}, {"field_name", "groom_name"}, {"position", 2}},
                                        QJsonObject{{"id", 1}, {"field_name", "bride_name"}, {"position", 1}}}}});
        QCOMPARE(type.nameFields->size(), 2);
        QCOMPARE(type.nameFields->at(0).fieldName, QStringLiteral("groom_name"));
        QCOMPARE(type.toJson().value("description"), QJsonValue(QJsonArray{1, "x"}));
        QVERIFY(type.toJson().value("name_fields").isArray());

        // A null list and an empty list are kept apart. Null leaves nameFields unset and the key
        // out of the output, while an empty array gives a list that is present but has no entries.
        const EventType plain = EventType::fromJson({{"id", 4}, {"name_fields", QJsonValue::Null}});
        QVERIFY(!plain.nameFields);
        QVERIFY(!plain.toJson().contains("name_fields"));
        const EventType empty = EventType::fromJson({{"id", 4}, {"name_fields", QJsonArray{}}});
        QVERIFY(empty.nameFields && empty.nameFields->isEmpty());
    }

    void theEmptyFormSendsNullsAndEmptyTexts()
    {
        const QJsonObject json = ProjectCreate::empty().toJson();
        // keys() returns the names in sorted order, so the list is alphabetical whatever the order
        // of writing. Being exact, it also shows that a new form has neither "title" nor "id".
        QCOMPARE(json.keys(), QStringList({"date", "event_type", "names", "note", "status", "venue",
                                           "venue_address"}));
        QVERIFY(json.value("event_type").isNull());
        QVERIFY(json.value("status").isNull());
        QVERIFY(json.value("date").isNull());
        QCOMPARE(json.value("venue"), QJsonValue(""));
        QCOMPARE(json.value("venue_address"), QJsonValue(""));
        QCOMPARE(json.value("note"), QJsonValue(""));
        // With no names entered an empty object is sent, unlike the type, status and date, which
        // are null.
        QCOMPARE(json.value("names"), QJsonValue(QJsonObject()));
    }

    void anEditedProjectSendsItsTitleAndId()
    {
        Project p = Project::fromJson(kFullProject);
        // Clears one optional text to show that the form turns an unset value into an empty one.
        p.venueAddress.reset();
        const ProjectCreate form = ProjectCreate::fromProject(p);
        QCOMPARE(form.venueAddress, QString());
        const QJsonObject json = form.toJson();
        QCOMPARE(json.value("title").toString(), QStringLiteral("Riya & Kabir"));
        QCOMPARE(json.value("id").toString(), QStringLiteral("p1"));
        QCOMPARE(json.value("event_type"), QJsonValue(1));
        QCOMPARE(json.value("date").toString(), QStringLiteral("2025-01-05"));
        // The names are read from "names_data" in the project but go out as "names" in the form.
        QCOMPARE(json.value("names").toObject().value("bride_name").toString(), QStringLiteral("Riya"));
    }

    void aFolderRequestSendsItsTypeAsText()
    {
        const QJsonObject json = GalleryRequest{.event = "p1", .name = "Picks", .type = "2"}.toJson();
        // toString() on a JSON number gives an empty string, so this check makes a failure name
        // the real cause.
        QVERIFY(json.value("type").isString());
        QCOMPARE(json.value("type").toString(), QStringLiteral("2"));
        QCOMPARE(json.value("event").toString(), QStringLiteral("p1"));
    }

    void theScreensTextsFollowTheRecord()
    {
        // display() gives one map with separate entries for the card, hero and statistics areas,
        // so the same date appears in several formats.
        const QVariantMap full = ProjectFormat::display(Project::fromJson(kFullProject));
        QCOMPARE(full.value("cardDate").toString(), QStringLiteral("Jan 5, 2025"));
        QCOMPARE(full.value("heroDate").toString(), QStringLiteral("Sunday, January 5, 2025"));
        // The sample date has no time of day, so it reads as midnight. An unset date gives "Not
        // specified" instead, as the bare record below shows.
        QCOMPARE(full.value("heroTime").toString(), QStringLiteral("12:00 AM"));
        QCOMPARE(full.value("statsDate").toString(), QStringLiteral("January 5, 2025"));
        QCOMPARE(full.value("eventDate").toString(), QStringLiteral("January 5, 2025"));
        QCOMPARE(full.value("created").toString(), QStringLiteral("Jan 2, 2025"));
        QCOMPARE(full.value("duration").toString(), QStringLiteral("6 hours"));
        // The card joins venue and city with a comma; the statistics line joins venue and venue
        // address with a space.
        QCOMPARE(full.value("cardLocation").toString(), QStringLiteral("The Leela, Udaipur"));
        QCOMPARE(full.value("statsLocation").toString(), QStringLiteral("The Leela Lake Pichola"));
        QCOMPARE(full.value("galleryPin").toString(), QStringLiteral("4821"));

        // With nothing but an id, each place has its own fallback. A missing title is "Unnamed
        // Project" on the card but "Untitled Project" in the hero area, so these texts cannot be
        // merged into one.
        const QVariantMap bare = ProjectFormat::display(Project::fromJson({{"id", "p"}}));
        QCOMPARE(bare.value("cardDate").toString(), QStringLiteral("--/--/--"));
        QCOMPARE(bare.value("cardTitle").toString(), QStringLiteral("Unnamed Project"));
        QCOMPARE(bare.value("heroTitle").toString(), QStringLiteral("Untitled Project"));
        QCOMPARE(bare.value("cardStatus").toString(), QStringLiteral("Unknown"));
        QVERIFY(!bare.contains("statusName")); // the chip shows "Unknown Status"
        QCOMPARE(bare.value("cardLocation").toString(), QStringLiteral("No venue, No city"));
        QCOMPARE(bare.value("heroDate").toString(), QStringLiteral("Not specified"));
        QCOMPARE(bare.value("heroTime").toString(), QStringLiteral("Not specified"));
        QCOMPARE(bare.value("statsDate").toString(), QStringLiteral("Date not available"));
        QCOMPARE(bare.value("eventDate").toString(), QStringLiteral("Not set"));
        QCOMPARE(bare.value("created").toString(), QStringLiteral("Unknown"));
        QCOMPARE(bare.value("updated").toString(), QStringLiteral("No updates"));
        QCOMPARE(bare.value("heroEventType").toString(), QStringLiteral("Unknown Event Type"));
        QCOMPARE(bare.value("galleryPin").toString(), QString());

        Project odd;
        // Text that is no date is shown as it stands in the hero and event fields. The card falls
        // back to its dashes, and no time is worked out from it.
        odd.date = QStringLiteral("next spring");
        odd.createdAt = QStringLiteral("soon");
        const QVariantMap unreadable = ProjectFormat::display(odd);
        QCOMPARE(unreadable.value("heroDate").toString(), QStringLiteral("next spring"));
        QCOMPARE(unreadable.value("heroTime").toString(), QStringLiteral("Not specified"));
        QCOMPARE(unreadable.value("cardDate").toString(), QStringLiteral("--/--/--"));
        QCOMPARE(unreadable.value("eventDate").toString(), QStringLiteral("next spring"));
        QCOMPARE(unreadable.value("created").toString(), QStringLiteral("soon"));

        Project timed;
        // 14:07 shows both the change to the 12-hour clock and the two-digit minutes, which a
        // midnight value could not.
        timed.date = QStringLiteral("2025-03-05T14:07:00");
        QCOMPARE(ProjectFormat::display(timed).value("heroTime").toString(), QStringLiteral("2:07 PM"));
    }
};

// A QCoreApplication is enough here, as the records and display texts need no window.
QTEST_GUILESS_MAIN(ProjectRecordsTest)
#include "ProjectRecordsTest.moc"
