// The business screen's controllers against the stand-in service, through the program's own
// route table (no screens are drawn): reading the business, the details form, the branding
// changes, and the team with its invitations.

#include "app/business/BusinessController.h"
#include "app/business/BusinessDetailsController.h"
#include "app/business/TeamManagementController.h"
#include "app/business/WatermarkPositionController.h"
#include "app/kit/AppDialogs.h"
#include "app/projects/EditableImageController.h"
#include "data/business/BusinessRepository.h"
#include "integration/projects/ProjectServiceFixture.h"
#include "support/ApiRequestLog.h"
#include "support/TaskWait.h"

#include <QImage>
#include <QTemporaryDir>

using namespace pivra;
using namespace pivra::test;
using namespace std::chrono_literals;

class BusinessControllersTest : public QObject
{
    Q_OBJECT

    ProjectServiceFixture fixture;
    // Tests clear this log right before a step, so that the counts that follow cover that step
    // alone.
    ApiRequestLog requests;
    QTemporaryDir dir;
    // Set by the dialogOpened handler connected in initTestCase(). As a QPointer it turns null
    // when the request is destroyed, so a test can wait on it without touching a dead object.
    QPointer<DialogRequest> lastDialog;

    // These helpers look the object up on every call instead of keeping a pointer from an earlier
    // opening of the screen. details() and team() dereference what screen() returns, so they may
    // be called only once the /business route is open.
    ServiceRegistry &registry() { return ServiceRegistry::instance(); }
    Notifier *notifier() { return Notifier::instance(); }
    InMemoryCacheService *cache() { return registry().find<InMemoryCacheService>(); }
    BusinessController *screen() { return registry().find<BusinessController>(); }
    BusinessDetailsController *details() { return screen()->detailsController(); }
    TeamManagementController *team() { return screen()->teamController(); }

    // The business as the service has it now.
    QJsonObject serviceBusiness() const
    {
        // Reads made here do not show up in the request log: the first test calls this helper and
        // still expects a single business/me/ entry afterwards. That makes it usable as a second
        // opinion between two counts.
        return fixture.call("GET", QStringLiteral("business/me/")).json.object();
    }

    // Opens the business screen and waits for its first read and for the details section.
    bool openBusiness()
    {
        // A true result means only that the waiting is over, not that the read succeeded; a failed
        // read also ends the loading. Tests that care check the controller's values or its error
        // text next.
        if (!Navigator::instance()->toNamed(QStringLiteral("/business")))
            return false;
        BusinessController *controller = screen();
        if (!QTest::qWaitFor([controller] { return !controller->isLoading(); }, 20000))
            return false;
        // The form is waited for second because it fills itself from the entry that the screen's
        // first read stores.
        BusinessDetailsController *form = controller->detailsController();
        return QTest::qWaitFor([form] { return !form->isLoading(); }, 20000);
    }
    bool openTeam()
    {
        // Members and invitations load separately, so both flags have to drop before either list
        // is looked at. As with the screen, a failed read also counts as finished, and
        // membersError() tells the difference.
        TeamManagementController *controller = team();
        return QTest::qWaitFor(
            [controller] {
                return !controller->membersLoading() && !controller->invitationsLoading();
            },
            20000);
    }
    // Finds the row by id, since the controller's methods take row numbers and a row can shift
    // when the list is read again. The result is -1 when the id is gone, which the removal test
    // uses as its proof.
    int memberRow(const QString &id)
    {
        const auto &members = team()->members()->members();
        for (int row = 0; row < members.size(); ++row)
            if (members.at(row).id == id)
                return row;
        return -1;
    }
    int invitationRow(const QString &id)
    {
        const auto &invitations = team()->invitations()->invitations();
        for (int row = 0; row < invitations.size(); ++row)
            if (invitations.at(row).id == id)
                return row;
        return -1;
    }
    // Looks up an id that the seeded state recorded under a group and a key, such as "member_ids"
    // and "viewer". A missing group or key gives an empty string instead of an error, so a
    // misspelt key shows up later as a row that is not found.
    QString seededId(const char *group, const char *key) const
    {
        return fixture.state.value(QString::fromLatin1(group))
            .toObject()
            .value(QString::fromLatin1(key))
            .toString();
    }
    // Writes a small one-colour picture into the temporary folder and returns its path, or an
    // empty string when saving fails. Callers use different names and colours, so one upload
    // cannot be mistaken for another.
    QString writePng(const QString &name, QColor colour)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.filePath(name);
        return image.save(path, "PNG") ? path : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        requests.start();
        QVERIFY(fixture.start());
        fixture.registerClient();
        // Dialogs are caught here as they open, because nothing is drawn that a test could press;
        // the tests answer the request object directly.
        connect(Navigator::instance(), &Navigator::dialogOpened, this,
                [this](quint64, const QUrl &, const QVariantMap &properties, int) {
                    // A dialog opened without a DialogRequest in its properties yields a null
                    // pointer here and leaves the last remembered request in place.
                    if (auto *request = properties.value("request").value<DialogRequest *>())
                        lastDialog = request;
                });
    }

    void init()
    {
        // The reset restores the seeded business, team and invitations that the tests count on.
        // Its status is checked because a failing init() makes Qt Test skip the test function,
        // which is clearer than a wrong name or count later on.
        QCOMPARE(fixture.service.dev("POST", QStringLiteral("reset")).status, 200);
        // The cache lives in this process, so the service's reset does not touch it; without this
        // line a test could be answered with the previous test's business.
        cache()->clearAll();
        requests.clear();
    }

    void cleanup()
    {
        // Runs after a failed test too. A fault that was not used up would otherwise hit the next
        // test's first read.
        fixture.clearFaults();
        // The loop body is empty because back() does the work: it closes one route per call and
        // returns false when there is none left to close.
        while (Navigator::instance()->back()) {
        }
        notifier()->dismissOverlay();
        notifier()->hideNotice();
        notifier()->closePlain();
    }

    void cleanupTestCase()
    {
        // The route stack is replaced before the registry is emptied, so the business route is no
        // longer open when the services behind it go.
        Navigator::instance()->offAllNamed(QStringLiteral("/base"));
        ServiceRegistry::instance().clear();
    }

    void enteringReadsTheBusinessFromTheServiceAndFillsTheForm()
    {
        // A stored answer from earlier does not stand in for the first read.
        cache()->setCache<ApiResponse<Business>>(
            BusinessRepository::currentBusinessKey,
            std::make_shared<const ApiResponse<Business>>(
                ApiResponse<Business>::ok(Business{.name = QStringLiteral("Stale")})));
        // The stale entry is already in the cache when the screen opens, so the name and the count
        // checked below can only be right if the first read went past it.
        QVERIFY(openBusiness());
        QCOMPARE(requests.count(QStringLiteral("Url:business/me/")), 1);
        QCOMPARE(screen()->currentBusiness()->name, QStringLiteral("Lumen & Co. Studio"));
        QCOMPARE(screen()->selectedSection(), int(BusinessController::overview));

        // The details come from the entry the first read stored.
        QCOMPARE(details()->businessName(), QStringLiteral("Lumen & Co. Studio"));
        // businessName() is the record being shown and name() is the editable field; the two can
        // differ during an edit, so both are checked after loading.
        QCOMPARE(details()->name(), QStringLiteral("Lumen & Co. Studio"));
        QCOMPARE(details()->email(), serviceBusiness().value("email").toString());
        QVERIFY(details()->memberCount() > 0);
        QVERIFY(details()->logoUrl().startsWith(fixture.service.rootUrl().toString() + "media/"));
        QCOMPARE(details()->watermarkPosition(),
                 serviceBusiness().value("watermark_position").toString());
        // The same count as before the details were looked at: the form was filled without a
        // second request of its own.
        QCOMPARE(requests.count(QStringLiteral("Url:business/me/")), 1);
    }

    void aFailedReadEndsTheWaitingWithTheReason()
    {
        // The fault has to be in place before navigating, because opening the route is what starts
        // the read.
        QVERIFY(fixture.fault({{"path", "business/me"}, {"status", 500}, {"count", 4}}));
        QVERIFY(Navigator::instance()->toNamed(QStringLiteral("/business")));
        QTRY_VERIFY_WITH_TIMEOUT(!screen()->isLoading(), 20000);
        QTRY_COMPARE(notifier()->snackbarMessage(), QStringLiteral("Injected fault."));
        QVERIFY(!screen()->currentBusiness());
        // The form has its own loading flag and its own error text, so it must stop waiting by
        // itself when there is no business to show.
        QTRY_VERIFY_WITH_TIMEOUT(!details()->isLoading(), 20000);
        QCOMPARE(details()->loadError(), QStringLiteral("Injected fault."));

        // The team cannot be shown without a business: that is said, not "no members".
        QVERIFY(openTeam());
        QCOMPARE(team()->membersError(), QStringLiteral("Failed to load team members"));
        QCOMPARE(team()->members()->rowCount(), 0);

        // Once the service answers again, the details can be read.
        fixture.clearFaults();
        // Reads again from the form alone, without leaving the screen or opening it a second time.
        details()->reload();
        // The error text is part of the condition because isLoading() would also be false after
        // one more failed read.
        QTRY_VERIFY_WITH_TIMEOUT(!details()->isLoading() && details()->loadError().isEmpty(),
                                 20000);
        QCOMPARE(details()->businessName(), QStringLiteral("Lumen & Co. Studio"));
    }

    void savingTheDetailsShowsTheSavedRecord()
    {
        QVERIFY(openBusiness());
        BusinessDetailsController *form = details();
        form->toggleEditMode();
        QVERIFY(form->editMode());

        // Checked first; nothing is sent while a field is refused.
        form->setName(QString());
        // Both fields are wrong at once, so a single save has to report both errors and not stop
        // at the first one.
        form->setEmail(QStringLiteral("not-an-address"));
        // Cleared after the fields are filled, so that the count below belongs to the save alone.
        requests.clear();
        test::waitForTask(form->saveBusinessTask());
        QCOMPARE(form->nameError(), QStringLiteral("Field can't be empty."));
        QCOMPARE(form->emailError(), QStringLiteral("Please enter a valid email."));
        QCOMPARE(requests.countStartingWith(QStringLiteral("Url:business/update")), 0);
        QVERIFY(form->editMode());

        form->setName(QStringLiteral("Lumen Studio Two"));
        // Typing a new name takes its error away at once, before another save is tried.
        QVERIFY(form->nameError().isEmpty());
        form->setEmail(QStringLiteral("hello@lumen-two.example"));
        form->setPhone(QStringLiteral("+91 99999 00000"));
        // The description may be empty, unlike the name, so this save has to go through with it.
        form->setDescription(QString());
        test::waitForTask(form->saveBusinessTask(), 30s);
        QVERIFY(!form->editMode());
        QVERIFY(!form->isLoading());
        QCOMPARE(notifier()->noticeTitle(), QStringLiteral("Success"));
        QCOMPARE(notifier()->noticeMessage(),
                 QStringLiteral("Business details updated successfully"));
        QCOMPARE(serviceBusiness().value("name").toString(), QStringLiteral("Lumen Studio Two"));
        // toString() gives an empty string for a JSON null as well, so the service may keep the
        // cleared text in either form.
        QCOMPARE(serviceBusiness().value("description").toString(), QString());
        // The overview shows the saved record, and the cache holds it again.
        QCOMPARE(form->businessName(), QStringLiteral("Lumen Studio Two"));
        QCOMPARE(form->businessPhone(), QStringLiteral("+91 99999 00000"));
        // A details save leaves a valid entry holding the new record. The logo change further down
        // behaves differently and leaves no valid entry behind.
        QVERIFY(cache()->isCacheValid(BusinessRepository::currentBusinessKey));
        QCOMPARE(cache()
                     ->getCache<ApiResponse<Business>>(BusinessRepository::currentBusinessKey)
                     ->data->name,
                 QStringLiteral("Lumen Studio Two"));

        // A cancelled edit brings the record's values back.
        form->toggleEditMode();
        form->setName(QStringLiteral("Typed but not saved"));
        // Leaving edit mode through the toggle, with no save in between, is what cancels the edit.
        form->toggleEditMode();
        QCOMPARE(form->name(), QStringLiteral("Lumen Studio Two"));

        // A refused save keeps edit mode and the typed values, and the stored business.
        form->toggleEditMode();
        form->setName(QStringLiteral("Refused Name"));
        // Only PATCH requests to the update path are refused, so reads keep working. The body
        // carries its own message, and the failure notice below must repeat exactly that text.
        QVERIFY(fixture.fault({{"path", "business/update"},
                               {"method", "PATCH"},
                               {"status", 400},
                               {"body", QJsonObject{{"message", "Name taken."}}}}));
        test::waitForTask(form->saveBusinessTask(), 30s);
        QVERIFY(form->editMode());
        QCOMPARE(form->name(), QStringLiteral("Refused Name"));
        QCOMPARE(notifier()->noticeKind(), QStringLiteral("failure"));
        QCOMPARE(notifier()->noticeMessage(), QStringLiteral("Name taken."));
        // The typed name stays in the field while the shown record keeps the last name the service
        // accepted, "Lumen Studio Two".
        QCOMPARE(form->businessName(), QStringLiteral("Lumen Studio Two"));
        QVERIFY(cache()->isCacheValid(BusinessRepository::currentBusinessKey));
    }

    void refreshShowsWhatTheServiceHasNow()
    {
        QVERIFY(openBusiness());
        // Changed elsewhere (another studio member).
        QCOMPARE(fixture
                     .call("PATCH", QStringLiteral("business/update/"),
                           {{"name", "Renamed Elsewhere"}, {"phone", "+1 000"}})
                     .status,
                 200);
        // The entry stored when the screen opened still holds the old name, so the refresh has to
        // read past it. This one call on the screen must also bring the details form up to date,
        // both the shown record and the editable fields.
        test::waitForTask(screen()->refreshBusinessTask(), 30s);
        QCOMPARE(screen()->currentBusiness()->name, QStringLiteral("Renamed Elsewhere"));
        QCOMPARE(details()->businessName(), QStringLiteral("Renamed Elsewhere"));
        QCOMPARE(details()->name(), QStringLiteral("Renamed Elsewhere"));
        QCOMPARE(details()->businessPhone(), QStringLiteral("+1 000"));
    }

    void logoAndWatermarkChangeOnlyWhenTheServiceTakesThem()
    {
        QVERIFY(openBusiness());
        BusinessDetailsController *form = details();
        // The tile is found by its key and not through the form, so the test and the form work on
        // the same controller.
        EditableImageController *tile =
            EditableImageController::forKey(BusinessDetailsController::logoTileKey);
        // With nothing drawn, the test gives the tile its starting picture itself.
        tile->setInitialImage(form->logoUrl());
        const QString oldLogo = form->logoUrl();

        // A picked file is uploaded; the tile then shows the service's image.
        const QString picked = writePng(QStringLiteral("new logo.png"), Qt::red);
        tile->setImage(picked);
        tile->hideUploadBar();
        test::waitForTask(form->updateLogoTask(picked), 30s);
        QVERIFY(!notifier()->overlayVisible());
        QVERIFY(form->logoUrl() != oldLogo);
        QCOMPARE(form->logoUrl(), serviceBusiness().value("logo").toString());
        // Fetching the new logo shows that the changed text really points at a file the service
        // can deliver.
        QCOMPARE(fixture.service.request("GET", QUrl(form->logoUrl())).status, 200);
        QCOMPARE(tile->image(), form->logoUrl());
        // A logo change drops the stored business instead of rewriting it, so the next read has to
        // ask the service again.
        QVERIFY(!cache()->isCacheValid(BusinessRepository::currentBusinessKey));

        // Refused: the tile goes back to the service's image, with the reason; the cache is
        // dropped all the same.
        test::waitForTask(BusinessRepository::to()->getCurrentBusiness());
        QVERIFY(cache()->isCacheValid(BusinessRepository::currentBusinessKey));
        const QString current = form->logoUrl();
        const QString second = writePng(QStringLiteral("second.png"), Qt::blue);
        tile->setImage(second);
        QVERIFY(fixture.fault({{"path", "business/update"}, {"method", "PATCH"}, {"status", 500}}));
        test::waitForTask(form->updateLogoTask(second), 30s);
        QVERIFY(!notifier()->overlayVisible());
        QCOMPARE(form->logoUrl(), current);
        QCOMPARE(tile->image(), current);
        // The test did not hide the bar for this second picture, so the refused update itself has
        // to leave it hidden.
        QVERIFY(!tile->uploadBarShown());
        QCOMPARE(notifier()->noticeKind(), QStringLiteral("failure"));
        QVERIFY(!cache()->isCacheValid(BusinessRepository::currentBusinessKey));

        // A path that names no file sends nothing.
        requests.clear();
        // This name was never written to the temporary folder, so the task has nothing to send and
        // must end without a request.
        test::waitForTask(form->updateWatermarkTask(dir.filePath("missing.png")));
        QCOMPARE(requests.countStartingWith(QStringLiteral("Url:business/")), 0);

        // The watermark goes when deleted.
        test::waitForTask(form->deleteWatermarkTask(), 30s);
        QCOMPARE(form->watermarkUrl(), QString());
        // isNull() is true only for a JSON null; a key that is absent would be undefined and fail
        // here. The service therefore has to keep the field and empty it.
        QVERIFY(serviceBusiness().value("watermark").isNull());
        // A second delete is refused (there is none): still empty, with the reason.
        test::waitForTask(form->deleteWatermarkTask(), 30s);
        QCOMPARE(form->watermarkUrl(), QString());
        QCOMPARE(notifier()->noticeKind(), QStringLiteral("failure"));

        // Uploaded from a local file it comes back.
        test::waitForTask(form->updateWatermarkTask(writePng(QStringLiteral("mark.png"), Qt::gray)),
                          30s);
        QVERIFY(form->watermarkUrl().startsWith(fixture.service.rootUrl().toString() + "media/"));
    }

    void aRefusedPositionPutsThePickerBack()
    {
        QVERIFY(openBusiness());
        BusinessDetailsController *form = details();
        WatermarkPositionController *picker = WatermarkPositionController::to();
        picker->setInitialValue(form->watermarkPosition());
        const QString before = form->watermarkPosition();
        // Picks a position that differs from the current one, so that the first change is a real
        // one: starting from "bottom-right" it takes "top-left", and from anything else it takes
        // "bottom-right".
        const QString chosen =
            before == "bottom-right" ? QStringLiteral("top-left") : QStringLiteral("bottom-right");

        // The picker moves before the task runs, as it would after a press, so a refusal has
        // something to put back.
        picker->setValue(chosen);
        test::waitForTask(form->updateWatermarkPositionTask(chosen), 30s);
        QCOMPARE(form->watermarkPosition(), chosen);
        QCOMPARE(serviceBusiness().value("watermark_position").toString(), chosen);
        QCOMPARE(picker->value(), chosen);

        QVERIFY(fixture.fault({{"path", "business/update"}, {"method", "PATCH"}, {"status", 500}}));
        // "middle-center" can never equal the chosen value, which is one of two corners, so a
        // picker that failed to go back would be noticed.
        picker->setValue(QStringLiteral("middle-center"));
        test::waitForTask(form->updateWatermarkPositionTask(QStringLiteral("middle-center")), 30s);
        // The picker returns to the last position the service accepted, not to the one it had when
        // the screen opened.
        QCOMPARE(picker->value(), chosen);
        QCOMPARE(form->watermarkPosition(), chosen);
        QCOMPARE(notifier()->noticeKind(), QStringLiteral("failure"));
        QCOMPARE(notifier()->noticeMessage(), QStringLiteral("Injected fault."));
        QVERIFY(!notifier()->overlayVisible());
    }

    void theTeamListsAreReadAndRefreshedFromTheService()
    {
        QVERIFY(openBusiness());
        QVERIFY(openTeam());
        const QString businessId = screen()->currentBusiness()->id.value();
        // The expected number comes from the service's own answer, so it follows the seeded team
        // if that changes.
        const int members = fixture.call("GET", "business/" + businessId + "/members/")
                                .json["members"]
                                .toArray()
                                .size();
        QCOMPARE(team()->members()->rowCount(), members);
        // The reset leaves five invitations. This test and the inviting test each add one and then
        // expect six.
        QCOMPARE(team()->invitations()->rowCount(), 5);
        // If the expired invitation were not listed, the row would be -1 and the index invalid;
        // its empty status text would then fail the next comparison.
        const QModelIndex expired =
            team()->invitations()->index(invitationRow(seededId("invitation_ids", "expired")));
        QCOMPARE(expired.data(InvitationListModel::StatusTextRole).toString(),
                 QStringLiteral("Expired"));
        QVERIFY(!expired.data(InvitationListModel::CanCancelRole).toBool());

        // Sent elsewhere: Refresh reads it, though the stored list is still fresh.
        QCOMPARE(fixture
                     .call("POST", "business/" + businessId + "/invite/",
                           {{"email", "elsewhere@example.com"}, {"role", "viewer"}})
                     .status,
                 201);
        test::waitForTask(team()->refreshTeamDataTask(), 30s);
        QCOMPARE(team()->invitations()->rowCount(), 6);

        // A failed read says so; the list it had stays.
        QVERIFY(fixture.fault({{"path", "members"}, {"status", 500}}));
        test::waitForTask(team()->refreshTeamDataTask(), 30s);
        QCOMPARE(team()->membersError(), QStringLiteral("Failed to load team members"));
        // Compare the failed first read, where there was no earlier list and the row count is 0:
        // an error empties nothing that had already been shown.
        QCOMPARE(team()->members()->rowCount(), members);
        QVERIFY(!team()->membersLoading());
    }

    void invitingWaitsThenSendsAndKeepsTheRole()
    {
        QVERIFY(openBusiness());
        QVERIFY(openTeam());
        TeamManagementController *controller = team();
        // This pause must stay longer than the 150 ms wait further down, or the check that nothing
        // has gone out would run after the request had left.
        controller->setInvitePause(300ms);
        controller->setInvitationRole(QStringLiteral("manager"));

        controller->setInvitationEmail(QStringLiteral("not an address"));
        requests.clear();
        // A bad address ends the task before anything goes out, and inviting() must not be left
        // on.
        test::waitForTask(controller->inviteMemberTask());
        QCOMPARE(controller->invitationEmailError(), QStringLiteral("Please enter a valid email."));
        QVERIFY(!controller->inviting());

        controller->setInvitationEmail(QStringLiteral("new.person@example.com"));
        QVERIFY(controller->invitationEmailError().isEmpty());
        // Started without waiting for the task, because the test has to look at the state in the
        // middle of the pause.
        controller->inviteMember();
        QVERIFY(controller->inviting());
        QTest::qWait(150); // well inside the pause: nothing has gone out yet
        QCOMPARE(requests.countStartingWith(QStringLiteral("Url:business/")), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!controller->inviting(), 20000);
        // The prefix includes the business id and ends in "/invite", so a path that goes on as
        // "/invitations" would not be counted.
        QCOMPARE(requests.countStartingWith(QStringLiteral("Url:business/") +
                                            screen()->currentBusiness()->id.value() + "/invite"),
                 1);
        QCOMPARE(notifier()->noticeMessage(), QStringLiteral("Invitation sent successfully"));
        // A sent invitation clears the address but leaves the role, ready for the next person.
        QCOMPARE(controller->invitationEmail(), QString());
        QCOMPARE(controller->invitationRole(), QStringLiteral("manager"));
        QCOMPARE(controller->invitations()->rowCount(), 6);

        // Refused by the service (already invited): the reason, the address kept.
        controller->setInvitationEmail(QStringLiteral("new.person@example.com"));
        test::waitForTask(controller->inviteMemberTask(), 30s);
        QCOMPARE(notifier()->noticeKind(), QStringLiteral("failure"));
        // After a refusal the address stays in the field, so it can be corrected without typing it
        // again.
        QCOMPARE(controller->invitationEmail(), QStringLiteral("new.person@example.com"));
    }

    void aRoleChangeIsOneConfirmedRequest()
    {
        QVERIFY(openBusiness());
        QVERIFY(openTeam());
        TeamManagementController *controller = team();
        const int row = memberRow(seededId("member_ids", "member"));
        QVERIFY(row >= 0);

        // Cancelled: nothing is sent.
        requests.clear();
        controller->openRoleChange(row);
        QVERIFY(controller->roleChangeOpen());
        // The choice starts at the member's present role.
        QCOMPARE(controller->roleChangeRole(), QStringLiteral("member"));
        controller->setRoleChangeRole(QStringLiteral("viewer"));
        controller->cancelRoleChange();
        QVERIFY(!controller->roleChangeOpen());

        // Confirmed (twice, as a double press would): exactly one request.
        controller->openRoleChange(row);
        controller->setRoleChangeRole(QStringLiteral("viewer"));
        controller->confirmRoleChange();
        // Called straight after the first, with no wait in between, so the first change is still
        // under way when the second press arrives.
        controller->confirmRoleChange();
        QTRY_COMPARE(notifier()->noticeMessage(),
                     QStringLiteral("Member role updated successfully"));
        // The notice can appear before the list has been read again, so the new role is looked up
        // only after loading ends.
        QTRY_VERIFY(!controller->membersLoading());
        QCOMPARE(requests.countStartingWith(QStringLiteral("Url:business/") +
                                            screen()->currentBusiness()->id.value() +
                                            "/update-member"),
                 1);
        // The row is searched for again because the list may have been replaced since the first
        // lookup.
        const QModelIndex changed =
            controller->members()->index(memberRow(seededId("member_ids", "member")));
        QCOMPARE(changed.data(MemberListModel::RoleTextRole).toString(), QStringLiteral("Viewer"));

        // One's own membership is refused by the service: its reason is shown.
        controller->openRoleChange(memberRow(seededId("member_ids", "admin")));
        controller->setRoleChangeRole(QStringLiteral("viewer"));
        controller->confirmRoleChange();
        // The notice before this one reported a success, so the kind can turn to failure only
        // through this refusal.
        QTRY_COMPARE(notifier()->noticeKind(), QStringLiteral("failure"));
    }

    void removingAndCancellingAskFirst()
    {
        QVERIFY(openBusiness());
        QVERIFY(openTeam());
        TeamManagementController *controller = team();
        const int members = controller->members()->rowCount();
        const QString viewer = seededId("member_ids", "viewer");

        // This call only opens the question; the member is removed after the positive answer.
        controller->confirmRemoveMember(memberRow(viewer));
        QTRY_VERIFY(lastDialog);
        QVERIFY(
            lastDialog->message().startsWith(QStringLiteral("Are you sure you want to remove ")));
        QCOMPARE(lastDialog->positiveButtonText(), QStringLiteral("Remove"));
        // The dialog cannot be closed without choosing one of its two buttons.
        QVERIFY(!lastDialog->dismissible());
        lastDialog->chooseNegative();
        // The negative answer leaves the member in the list, which the second round below needs.
        QCOMPARE(controller->members()->rowCount(), members);

        controller->confirmRemoveMember(memberRow(viewer));
        // The answered request from the first round may still exist, so the test waits for one
        // that has no answer yet.
        QTRY_VERIFY(lastDialog && !lastDialog->isAnswered());
        lastDialog->choosePositive();
        // The removal has to go through the service first, so the shorter list is waited for and
        // not expected at once.
        QTRY_COMPARE(controller->members()->rowCount(), members - 1);
        QCOMPARE(memberRow(viewer), -1);
        QCOMPARE(notifier()->noticeMessage(), QStringLiteral("Member removed successfully"));

        const QString pending = seededId("invitation_ids", "pending");
        controller->confirmCancelInvitation(invitationRow(pending));
        QTRY_VERIFY(lastDialog && !lastDialog->isAnswered());
        QCOMPARE(lastDialog->message(),
                 QStringLiteral(
                     "Are you sure you want to cancel the invitation sent to neha@example.com?"));
        QCOMPARE(lastDialog->negativeButtonText(), QStringLiteral("Keep Invitation"));
        lastDialog->choosePositive();
        // The row is looked up anew on each try. Unlike a removed member, a cancelled invitation
        // stays in the list and only changes its status, after which it can no longer be
        // cancelled.
        QTRY_COMPARE(controller->invitations()
                         ->index(invitationRow(pending))
                         .data(InvitationListModel::StatusTextRole)
                         .toString(),
                     QStringLiteral("Cancelled"));
        QVERIFY(!controller->invitations()
                     ->index(invitationRow(pending))
                     .data(InvitationListModel::CanCancelRole)
                     .toBool());
    }

    void anotherStudioSeesOnlyItsOwnBusiness()
    {
        QVERIFY(openBusiness());
        QVERIFY(openTeam());
        // Closes the first user's screen and notices by hand, since Qt Test runs cleanup() only
        // between tests. The second openBusiness() then enters the route anew.
        cleanup();
        // Another user signs in: signing in drops the cached answers.
        const QString demoAccess = fixture.tokens.access;
        fixture.tokens.access = fixture.service.signIn(fixture.seeded("other_email")).first;
        // The test signs in through the fixture and not through the program, so it has to empty
        // the cache itself.
        cache()->clearAll();
        QVERIFY(openBusiness());
        QVERIFY(openTeam());
        QCOMPARE(details()->businessName(), QStringLiteral("Northlight Photography"));
        // The first studio had five invitations and more members; one of each shows that nothing
        // of its lists is left over.
        QCOMPARE(team()->members()->rowCount(), 1);
        QCOMPARE(team()->members()->index(0).data(MemberListModel::NameRole).toString(),
                 QStringLiteral("Maya Fernandes"));
        QCOMPARE(team()->invitations()->rowCount(), 1);
        // The fixture and its tokens are shared by the whole run, so the first user's access is
        // put back.
        fixture.tokens.access = demoAccess;
    }
};

QTEST_MAIN(BusinessControllersTest)
#include "BusinessControllersTest.moc"
