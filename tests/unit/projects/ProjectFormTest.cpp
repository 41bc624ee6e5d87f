// The project form's own logic: the name inputs built from the chosen event type, names kept
// across types, the field checks, and the date field.

#include "app/projects/ProjectFormController.h"
#include "core/Registry.h"
#include "data/api/ApiClient.h"
#include "data/projects/ProjectRepository.h"
#include "support/LoopbackHttpServer.h"
#include "support/TaskWait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace pivra;
using namespace pivra::test;

namespace {

// Builds one entry of a type's "name_fields" list. Optional parts that are not given are left out
// of the object instead of being sent as null or empty, so the form has to use its fallbacks for
// missing keys.
QJsonObject field(const QString &name, std::optional<int> position, const QString &label = {},
                  const QString &placeholder = {})
{
    QJsonObject f{{"id", 1}, {"field_name", name}};
    if (position)
        f.insert("position", *position);
    if (!label.isEmpty())
        f.insert("display_name", label);
    if (!placeholder.isEmpty())
        f.insert("placeholder", placeholder);
    return f;
}

// Wraps the results as one page of a list answer. The count equals the number of results and stays
// below the limit, so the page is complete.
QByteArray page(const QJsonArray &results)
{
    return QJsonDocument(QJsonObject{{"count", results.size()}, {"limit", 100}, {"offset", 0},
                                     {"results", results}})
        .toJson();
}

// The inputs as "key|label|hint|text".
QStringList inputs(const ProjectFormController &form)
{
    QStringList out;
    for (const QVariant &v : form.nameInputs()) {
        const QVariantMap m = v.toMap();
        // The order of the parts is fixed, and an empty text leaves a bar at the end, as in
        // "name_field_event_name|Event Name|Enter event name|".
        out << QStringList{m["key"].toString(), m["label"].toString(), m["hint"].toString(),
                           m["text"].toString()}
                   .join('|');
    }
    return out;
}

} // namespace

// The server, client and repository are made once and shared, while each test builds its own form,
// so selections and typed names do not pass from one test to the next.
class ProjectFormTest : public QObject
{
    Q_OBJECT

    LoopbackHttpServer server;
    // Declared before the repository, whose provider holds a raw pointer to it. Members are
    // destroyed in reverse order, so the repository goes first and the pointer stays valid for as
    // long as it is held.
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<ProjectRepository> repository;

    // Makes a form and waits until both lists have arrived. Without the wait, selecting by index
    // would find nothing to select. The form holds a raw pointer to the shared repository, so it
    // must not outlive the test class.
    std::unique_ptr<ProjectFormController> loadedForm(const QVariant &argument = {})
    {
        auto form = std::make_unique<ProjectFormController>(argument, repository.get(), nullptr, 0);
        waitForTask(form->loadEventTypes());
        waitForTask(form->loadEventStatuses());
        return form;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Fixes the default locale, so that texts which depend on it come out the same on every
        // machine. The date tests compare English month names.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(server.listen());
        // Answers by the beginning of the path, and anything but the two lists gets a 404.
        server.setHandler([](const RawRequest &request) -> std::optional<RawResponse> {
            if (request.path.startsWith("/api/v5/events/types/")) {
                // Each type has a different shape: fields out of order, with one lacking a
                // position and one lacking a key; a single field; an empty list; and neither name
                // nor list. The tests select by place in this array, so the order matters.
                const QJsonArray types{
                    QJsonObject{{"id", 1}, {"event_type_name", "Wedding"},
                                {"name_fields", QJsonArray{field("groom_name", 2, "Groom"),
                                                           field("bride_name", 1, "Bride", "Bride's name"),
                                                           field("family_name", std::nullopt),
                                                           QJsonObject{{"id", 9}, {"position", 0}}}}},
                    QJsonObject{{"id", 2}, {"event_type_name", "Birthday"},
                                {"name_fields", QJsonArray{field("celebrant_name", 1, "Celebrant")}}},
                    QJsonObject{{"id", 3}, {"event_type_name", "Corporate Event"}, {"name_fields", QJsonArray{}}},
                    QJsonObject{{"id", 4}}};
                return RawResponse{.body = page(types)};
            }
            if (request.path.startsWith("/api/v5/events/statuses/"))
                return RawResponse{.body = page({QJsonObject{{"id", 1}, {"name", "scheduled"}},
                                                 QJsonObject{{"id", 2}, {"name", "in progress"}}})};
            return RawResponse{.status = 404, .body = "{}"};
        });
        // Made only after listen() has succeeded, because the server's address goes into the
        // client.
        client = std::make_unique<ApiClient>(server.url("/api/v5/"));
        repository = std::make_unique<ProjectRepository>(std::make_unique<ApiProjectProvider>(client.get()));
    }

    void cleanupTestCase() { ServiceRegistry::instance().clear(); }

    void nameInputsFollowTheChosenTypesFieldsByPosition()
    {
        auto form = loadedForm();
        QCOMPARE(form->eventTypes().size(), 4);
        // Nothing chosen: the one default input.
        QCOMPARE(inputs(*form), QStringList{"name_field_event_name|Event Name|Enter event name|"});

        // The service sends groom (2), bride (1) and family (no position). Sorted with the missing
        // position as 0, they become family, bride, groom. Family has no label, so its key stands
        // in, and without a placeholder the hint is "Enter" followed by the label.
        form->selectEventType(0);
        QCOMPARE(form->eventTypeIndex(), 0);
        // The index is a place in the list, while the form data holds the service's id: index 0 is
        // id 1.
        QCOMPARE(form->formData().eventType, 1);
        // No position counts as 0; a field without a key shows nothing; labels and hints fall back.
        QCOMPARE(inputs(*form), QStringList({"name_field_family_name|family_name|Enter family_name|",
                                             "name_field_bride_name|Bride|Bride's name|",
                                             "name_field_groom_name|Groom|Enter Groom|"}));
        form->selectEventType(2); // an empty list of fields
        QCOMPARE(inputs(*form), QStringList{"name_field_event_name|Event Name|Enter event name|"});
        form->selectEventType(3); // no list at all
        QCOMPARE(inputs(*form), QStringList{"name_field_event_name|Event Name|Enter event name|"});
    }

    void namesTypedUnderOneTypeStayWhenTheTypeChanges()
    {
        auto form = loadedForm();
        // The signal follows the set of inputs and not the selection. A view that rebuilt its
        // inputs on each keystroke would lose the cursor, so typing must not send it.
        QSignalSpy rebuilt(form.get(), &ProjectFormController::nameInputsChanged);
        form->selectEventType(2);
        QCOMPARE(rebuilt.count(), 0); // same single default input as before
        form->updateNameField("event_name", "Gala Night");
        form->selectEventType(0);
        QCOMPARE(rebuilt.count(), 1);
        form->updateNameField("bride_name", "R");
        form->updateNameField("bride_name", "Riya");
        QCOMPARE(rebuilt.count(), 1); // typing never rebuilds the inputs
        // Going to Birthday and back builds the Wedding inputs anew, so "Riya" can only come from
        // the names the form has kept.
        form->selectEventType(1);
        form->selectEventType(0);
        QVERIFY(inputs(*form).contains("name_field_bride_name|Bride|Bride's name|Riya"));

        const QJsonObject names = form->formData().toJson().value("names").toObject();
        // Wedding has no input for this key, yet the name typed under the earlier type is still
        // sent.
        QCOMPARE(names.value("event_name").toString(), QStringLiteral("Gala Night"));
        QCOMPARE(names.value("bride_name").toString(), QStringLiteral("Riya"));
        QVERIFY(!form->formData().toJson().contains("title")); // never composed here
    }

    void aNumberAmongTheNamesIsShownAndSentAsText()
    {
        Project project;
        project.id = "p1";
        project.title = "Seven";
        project.eventType = 3;
        // Values that are not text can come from a stored project. The number must be shown as
        // "7", and the null belongs to a key that no input shows.
        project.namesData = QJsonObject{{"event_name", 7}, {"old_key", QJsonValue::Null}};
        auto form = loadedForm(QVariant::fromValue(project));
        QVERIFY(form->isEditMode());
        QCOMPARE(inputs(*form), QStringList{"name_field_event_name|Event Name|Enter event name|7"});
        // Editing something else leaves the names exactly as they arrived, so 7 is still a number.
        form->updateNote("changed");
        QCOMPARE(form->formData().names.value("event_name"), QJsonValue(7)); // untouched until names change
        form->selectEventType(1);
        // The first change to a name turns the whole set into text: 7 becomes "7" and null becomes
        // an empty string, while both keys stay.
        form->updateNameField("celebrant_name", "Mia");
        const QJsonObject names = form->formData().names;
        QCOMPARE(names.value("event_name"), QJsonValue("7"));
        QCOMPARE(names.value("old_key"), QJsonValue("")); // no key is ever removed
        QCOMPARE(names.value("celebrant_name"), QJsonValue("Mia"));
        QCOMPARE(ProjectFormController::nameText(QJsonValue(2.5)), QStringLiteral("2.5"));
    }

    void everyRequiredFieldIsCheckedOnSubmit()
    {
        auto form = loadedForm();
        QVERIFY(!form->submitForm());
        const QVariantMap errors = form->errors();
        // The keys of a QVariantMap come out sorted, so this list is alphabetical and does not
        // follow the order of the fields on screen. A new form reports no error for its title.
        QCOMPARE(errors.keys(), QStringList({"date", "eventType", "name_field_event_name", "status",
                                             "venue", "venueAddress"}));
        QCOMPARE(errors["eventType"].toString(), QStringLiteral("Please select an event type"));
        QCOMPARE(errors["status"].toString(), QStringLiteral("Please select an event status"));
        QCOMPARE(errors["venue"].toString(), QStringLiteral("Field can't be empty."));

        form->selectEventType(0);
        form->selectEventStatus(1);
        form->updateVenue("   "); // spaces pass
        form->updateVenueAddress("Lake Road");
        form->updateNameField("bride_name", "Riya");
        // Only the inputs of the chosen type are checked: "event_name" is no longer among them,
        // the bride has a name, and the field without a key asks for nothing. What remains is the
        // date and the two empty names.
        QCOMPARE(form->validate().keys(), QStringList({"date", "name_field_family_name", "name_field_groom_name"}));

        // In edit mode the title is required too.
        Project project;
        project.id = "p";
        auto editing = loadedForm(QVariant::fromValue(project));
        QVERIFY(editing->validate().contains("title"));
        editing->updateTitle("A title");
        QVERIFY(!editing->validate().contains("title"));
    }

    void dropdownsWithoutTheirListsAreNotChecked()
    {
        // Built without loadedForm(), so both lists are empty. Requiring a choice from an empty
        // list would leave a form that cannot be submitted. The default name input exists without
        // any list, so it is still checked.
        ProjectFormController form(QVariant(), repository.get(), nullptr, 0); // nothing loaded
        const QVariantMap errors = form.validate();
        QVERIFY(!errors.contains("eventType"));
        QVERIFY(!errors.contains("status"));
        QVERIFY(errors.contains("name_field_event_name"));
    }

    void aPickedDateIsShownLongAndStoredShort()
    {
        auto form = loadedForm();
        DatePickerController *picker = form->datePicker();
        QVERIFY(picker->text().isEmpty());
        const QDate today = QDate::currentDate();
        QCOMPARE(picker->initialYear(), today.year()); // opens on today without a date
        // The range is counted in days, 5 * 365 = 1825 each way, and not in calendar years. From 1
        // June 2025 it ends on 31 May 2030, because the leap day in 2028 takes up one day.
        QCOMPARE(picker->firstDate(), today.addDays(-1825));
        QCOMPARE(picker->lastDate(), today.addDays(1825));
        const QDate last = today.addDays(1825);
        QVERIFY(picker->confirm(last.year(), last.month(), last.day()));
        QCOMPARE(form->formData().date, last.toString("yyyy-MM-dd"));

        // The same with a fixed today, for the exact texts.
        std::optional<QDate> handed;
        // The callback receives each accepted date, and the last argument replaces today's date,
        // so the limits below do not move with the calendar.
        DatePickerController fixed(std::nullopt, [&handed](QDate d) { handed = d; }, nullptr, 0,
                                   QDate(2025, 6, 1));
        QVERIFY(fixed.confirm(2025, 1, 5));
        QCOMPARE(fixed.text(), QStringLiteral("January 05, 2025"));
        QCOMPARE(handed, QDate(2025, 1, 5));
        // Emptied so that a second call of the callback would show.
        handed.reset();
        QVERIFY(!fixed.confirm(2025, 1, 5)); // the same date changes nothing
        QVERIFY(!handed);
        QVERIFY(!fixed.confirm(2030, 6, 1)); // 1826 days ahead
        QVERIFY(fixed.confirm(2030, 5, 31));  // 1825
        QVERIFY(!fixed.confirm(2020, 6, 1));  // 1826 days back
        // The parts must form a real date before the range matters; QDate has no 30 February.
        QVERIFY(!fixed.confirm(2025, 2, 30)); // no such day
        // The refused dates after it have left the last accepted one, 31 May 2030, in place.
        QCOMPARE(fixed.text(), QStringLiteral("May 31, 2030"));

        // Clearing leaves no date at all, not an empty string.
        form->updateDate(std::nullopt);
        QVERIFY(!form->formData().date);
    }

    void anEditedProjectsDateShowsAfterAMomentAndWidensTheRange()
    {
        Project project;
        project.id = "p";
        project.date = "2001-02-03";
        // Leaves out the last two arguments that loadedForm() passes, so the picker gets its date
        // only after the default delay. The form's data has it from the start, so validating early
        // finds no missing date.
        ProjectFormController form(QVariant::fromValue(project), repository.get());
        QVERIFY(form.datePicker()->text().isEmpty()); // shown 100 ms after creation
        QVERIFY(!form.validate().contains("date"));    // but already held by the form
        QTRY_COMPARE(form.datePicker()->text(), QStringLiteral("February 03, 2001"));
        // 3 February 2001 lies far before the usual first day, so the range is stretched back to
        // it. Otherwise the project's own date would fall outside what the picker allows.
        QCOMPARE(form.datePicker()->firstDate(), QDate(2001, 2, 3));
        QCOMPARE(form.datePicker()->initialYear(), 2001);
        // Filling the picker late must leave the stored text as it was.
        QCOMPARE(form.formData().date, QStringLiteral("2001-02-03"));
        QVERIFY(!form.validate().contains("date"));
    }
};

// No window is needed, but the application object is: the requests to the local server and the
// delayed date both depend on its event handling.
QTEST_GUILESS_MAIN(ProjectFormTest)
#include "ProjectFormTest.moc"
