// Every endpoint the program calls, failed by the stand-in in three ways: refused with a 500,
// answered only after the client's time-out, and dropped without an answer. Each row drives the
// controller that calls the endpoint, with the program's own registrations and route table (no
// screens are drawn), and checks what a user would be left with: no busy flag or overlay still
// up, the notice or error state the controller gives for that failure, and the next call to the
// same endpoint working once the fault is gone.

#include "app/ai/AiDeliveryController.h"
#include "app/auth/AuthController.h"
#include "app/auth/LoginController.h"
#include "app/billing/BillingController.h"
#include "app/billing/PlanController.h"
#include "app/billing/SubscriptionController.h"
#include "app/billing/TransactionController.h"
#include "app/business/BusinessController.h"
#include "app/business/BusinessDetailsController.h"
#include "app/business/TeamManagementController.h"
#include "app/gallery/ManageGalleryController.h"
#include "app/home/HomeController.h"
#include "app/kit/AppDialogs.h"
#include "app/kit/Notifier.h"
#include "app/navigation/Navigator.h"
#include "app/projects/ManageProjectController.h"
#include "app/projects/ProjectController.h"
#include "app/projects/ProjectFormController.h"
#include "app/routes/AppPages.h"
#include "app/selections/PhotoSelectionController.h"
#include "app/startup/InitialBindings.h"
#include "core/AppSettings.h"
#include "core/InMemoryCacheService.h"
#include "core/Registry.h"
#include "data/api/ApiClient.h"
#include "data/auth/Storage.h"
#include "data/projects/ProjectRepository.h"
#include "services/uploads/GalleryUploadService.h"
#include "support/ServiceProcess.h"
#include "support/TaskWait.h"

#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pivra;
using namespace std::chrono_literals;

namespace {

enum class Fault
{
    Refused,
    TimedOut,
    Dropped
};

// The client's time-outs in this test: short, so that a delayed answer fails quickly. Every
// answer of the stand-in comes well within them (display sizes are made lazily).
constexpr HttpTimeouts timeouts{.connect = 5s, .receive = 2000ms};
// How long a delayed answer takes: well past the receive time-out.
constexpr int delayMs = 5000;

QString faultName(Fault fault)
{
    switch (fault) {
    case Fault::Refused:
        return QStringLiteral("500");
    case Fault::TimedOut:
        return QStringLiteral("time-out");
    // Leaves the switch for the last return, which also gives the function a result after the
    // switch for the compiler.
    case Fault::Dropped:
        break;
    }
    return QStringLiteral("dropped");
}

// The rule for /dev/faults. A delayed request is refused after the delay, so nothing it asked
// for happens after the client gave up on it; a drop counts twice, since Qt repeats a request
// once after a dropped keep-alive connection.
QJsonObject faultRule(Fault fault, const QString &path, const QString &method)
{
    // The path is a pattern and the method narrows it further, so that a rule for creating a
    // project with POST leaves the GET of the project list at the same path alone.
    QJsonObject rule{{"path", path}, {"method", method}};
    switch (fault) {
    case Fault::Refused:
        rule.insert("status", 500);
        break;
    case Fault::TimedOut:
        // The client gives up after 2000 ms and this answer takes 5000 ms, so the client sees a
        // time-out and never the 500 that follows.
        rule.insert("delay_ms", delayMs);
        rule.insert("status", 500);
        break;
    case Fault::Dropped:
        rule.insert("drop", true);
        rule.insert("count", 2);
        break;
    }
    return rule;
}

// Gives null for a controller that is not registered, so a screen that did not open can be
// reported as a failed row. The tag tells apart several objects of one type; the selection
// controllers use their gallery's id.
template <class T> T *find(const QString &tag = {})
{
    auto &registry = ServiceRegistry::instance();
    return registry.isRegistered<T>(tag) ? registry.find<T>(tag) : nullptr;
}

} // namespace

// What every row shares: the stand-in, what the user was shown, and the few records a row
// works on.
struct Sweep
{
    // Fewer password rounds: a password change must answer well inside the short receive limit
    // even on a busy machine.
    test::ServiceProcess service{{QStringLiteral("--thumbnails"), QStringLiteral("lazy"),
                                  QStringLiteral("--password-iterations"), QStringLiteral("1000")}};
    // The ids of the seeded records, read once in initTestCase. Rows look them up through
    // seeded().
    QJsonObject state;
    // The password that is valid at the moment. The password row replaces it after each successful
    // change, since the next change has to present the current one.
    QString password;
    QTemporaryDir dir;
    // The fault of the running row, set by sweep() before prepare, for rows that must work on
    // different records per fault.
    Fault fault = Fault::Refused;
    // One counter for all made-up names, so that no two rows or repeats use the same one. It also
    // varies the picture colour and the maximum that the selections row sends.
    int serial = 0;

    // What the current row works on.
    QString projectId;
    // The ids and the expected value below are written by a row's prepare or act and read by its
    // done or state. They keep their values between rows, so a row has to set those it reads.
    QString galleryId;
    QString targetId;
    // The value the row tries to set, always as text, also for switches and numbers. In the logo
    // row it holds the old address instead, to compare against.
    QString wanted;
    // The sign-in row and the project list row create their controller themselves instead of
    // opening a screen, so it is kept here between prepare, act and the checks, and cleanup()
    // drops it.
    std::unique_ptr<LoginController> login;
    std::unique_ptr<ProjectController> projects;
    std::optional<AuthController::SignInCheck> check;

    // What the user was shown since the row's action began.
    QStringList shown;

    // An unknown key gives an empty string, which then shows up as a screen that does not open or
    // a record that is not found.
    QString seeded(const char *key) const { return state.value(QLatin1String(key)).toString(); }
    // Counts up before use, so the first name ends in 1. The counter runs on across prefixes:
    // IMG_1 may be followed by "Title 2".
    QString unique(const QString &prefix) { return prefix + QString::number(++serial); }

    test::ServiceProcess::Reply call(const QByteArray &method, const QString &path,
                                     const QJsonObject &body = {}) const
    {
        return service.request(method, service.baseUrl().resolved(QUrl(path)), body,
                               AuthController::to()->getAccessToken().toUtf8());
    }
    // Some answers wrap the record in "data" and others are the record itself. Unwrapping happens
    // only if "data" is an object, so both kinds give the plain record.
    static QJsonObject record(const test::ServiceProcess::Reply &reply)
    {
        QJsonObject object = reply.json.object();
        if (object.value(QStringLiteral("data")).isObject())
            object = object.value(QStringLiteral("data")).toObject();
        return object;
    }

    QString newProject()
    {
        // The id of the event type is looked up by its name. It stays 0 if there is no such type,
        // and then the creation below has no valid type to go by.
        qint64 other = 0;
        const auto types = call("GET", QStringLiteral("events/types/?offset=0&limit=100"));
        for (const QJsonValue &type : types.json.object().value("results").toArray())
            if (type[QStringLiteral("event_type_name")].toString() == u"Other")
                other = type[QStringLiteral("id")].toInteger();
        // The title is used twice, as the title and as the event name that goes with this type of
        // event.
        const QString title = unique(QStringLiteral("Sweep project "));
        return record(call("POST", QStringLiteral("events/"),
                           {{"event_type", other},
                            {"title", title},
                            {"date", "2026-05-01"},
                            {"venue", "Hall"},
                            {"venue_address", "Road 1"},
                            {"note", ""},
                            {"names", QJsonObject{{"event_name", title}}}}))
            .value("id")
            .toString();
    }
    // Creates a folder without the program's help. Type 1 gives a folder that the workspace lists
    // among its digital folders. The result is an empty id if the service refuses.
    QString newFolder(const QString &project, int type)
    {
        return record(call("POST", QStringLiteral("events/galleries/"),
                           {{"event", project},
                            {"name", unique(QStringLiteral("Sweep folder "))},
                            {"type", QString::number(type)}}))
            .value("id")
            .toString();
    }
    // Reads the record afresh from the service, so a row's check sees what was stored there and
    // not what a controller believes.
    Project project(const QString &id) const
    {
        return Project::fromJson(record(call("GET", QStringLiteral("events/%1/").arg(id))));
    }
    Gallery gallery(const QString &id) const
    {
        return Gallery::fromJson(
            record(call("GET", QStringLiteral("events/galleries/%1/").arg(id))));
    }
    // Takes up to 500 images in one request instead of paging, in the service's own order, which
    // the reorder row compares with the screen's.
    QJsonArray galleryImages(const QString &id) const
    {
        return call(
                   "GET",
                   QStringLiteral("events/gallery-images?gallery_id=%1&offset=0&limit=500").arg(id))
            .json.object()
            .value("results")
            .toArray();
    }
    QString jpeg()
    {
        const QString path = dir.filePath(unique(QStringLiteral("IMG_")) + QStringLiteral(".jpg"));
        QImage image(64, 48, QImage::Format_RGB32);
        // unique() has already raised the counter here, so successive pictures differ in colour as
        // well as in name. The red part runs from 40 to 239 and so stays within the valid range.
        image.fill(QColor(40 + serial % 200, 120, 200));
        return image.save(path, "JPEG") ? path : QString();
    }

    static Navigator *navigator() { return Navigator::instance(); }
    static Notifier *notifier() { return Notifier::instance(); }
    // Replaces whatever is open with the empty "/base" page. Opening a screen from there goes
    // through its first load again, which rows that test that load rely on.
    static void home() { navigator()->offAllNamed(QStringLiteral("/base")); }
    // Keeps the event loop running while it waits, so replies and timers of the controllers are
    // handled. It returns false after the limit, 15 seconds by default, if the condition never
    // held.
    static bool waitFor(const std::function<bool()> &condition, int ms = 15000)
    {
        return QTest::qWaitFor(condition, ms);
    }

    // --- the screens a row opens, each waited for until its first load ended
    ManageProjectController *openWorkspace(const QString &id)
    {
        home();
        // Opened through the program's own entry point with a record just read from the service.
        // The controller can be looked up after that, since opening the screen registers it.
        ManageProjectController::openProject(project(id));
        auto *workspace = find<ManageProjectController>();
        if (!workspace || !waitFor([workspace] { return !workspace->isLoading(); }))
            return nullptr;
        return workspace;
    }
    ManageGalleryController *openGallery(const QString &id, int type)
    {
        home();
        ManageGalleryController::openGallery(gallery(id), galleryTypeFromNumber(type));
        auto *screen = find<ManageGalleryController>();
        if (!screen || !waitFor([screen] { return !screen->isLoading(); }))
            return nullptr;
        return screen;
    }
    PhotoSelectionController *openSelections()
    {
        const QString id = seeded("photo_selection_gallery_id");
        // The selections belong to a gallery screen, so that gallery is opened first and the
        // controller is then asked for by the same gallery.
        if (!openGallery(id, 2))
            return nullptr;
        auto *selections = PhotoSelectionController::to(gallery(id));
        return waitFor([selections] { return !selections->isLoading(); }) ? selections : nullptr;
    }
    ProjectFormController *openForm(const QString &route, const QVariant &argument = {})
    {
        home();
        navigator()->toNamed(route, argument);
        auto *form = find<ProjectFormController>();
        // Waits for the two lists to be filled and not for a flag, since a form without event
        // types or statuses cannot be completed by the rows.
        if (!form || !waitFor([form] {
                return !form->eventTypes().isEmpty() && !form->eventStatuses().isEmpty();
            }))
            return nullptr;
        return form;
    }
    AiDeliveryController *openAiDelivery(const QString &project)
    {
        // The AI page is opened on top of a project's workspace, so the workspace has to be loaded
        // first.
        if (!openWorkspace(project))
            return nullptr;
        navigator()->toNamed(QStringLiteral("/ai-delivery"));
        auto *ai = find<AiDeliveryController>();
        // Any state other than loading ends the wait, an error included; rows that need a certain
        // state check it themselves.
        if (!ai || !waitFor([ai] { return ai->state() != AiDeliveryStates::loading; }))
            return nullptr;
        return ai;
    }
    BusinessController *openBusiness()
    {
        home();
        navigator()->toNamed(QStringLiteral("/business"));
        auto *business = find<BusinessController>();
        auto *details = find<BusinessDetailsController>();
        auto *team = find<TeamManagementController>();
        // The page brings three controllers. If one is missing the route table did not register
        // it, and the row fails here instead of on a null pointer later.
        if (!business || !details || !team)
            return nullptr;
        // No pause around an invitation, so that the row does not spend time on it.
        team->setInvitePause(0ms);
        // Each part loads on its own and the team has separate flags for members and invitations.
        // A load still under way could meet the fault meant for the row's own call.
        const bool loaded = waitFor([business, details, team] {
            return !business->isLoading() && !details->isLoading() && !team->membersLoading() &&
                   !team->invitationsLoading();
        });
        return loaded ? business : nullptr;
    }
    BillingController *openBilling()
    {
        home();
        navigator()->toNamed(QStringLiteral("/billing"));
        auto *billing = find<BillingController>();
        auto *transactions = find<TransactionController>();
        auto *subscription = find<SubscriptionController>();
        auto *plans = find<PlanController>();
        if (!billing || !transactions || !subscription || !plans)
            return nullptr;
        // Four independent loads feed the billing page; a late one could run into the fault that
        // the row sets next, or leave its own message among the texts shown.
        const bool loaded = waitFor([=] {
            return !billing->isLoading() && !transactions->isLoading() &&
                   !subscription->isLoading() && !plans->isLoading();
        });
        return loaded ? billing : nullptr;
    }
    HomeController *openHome()
    {
        // The project list pages on in the background: it is waited for too, so that no page of
        // it meets a row's fault.
        const qint64 projectCount = call("GET", QStringLiteral("events/?offset=0&limit=1"))
                                        .json.object()
                                        .value("count")
                                        .toInteger();
        navigator()->offAllNamed(QStringLiteral("/home"));
        auto *homeScreen = find<HomeController>();
        // The loading flags alone do not show that the background paging is finished, so the list
        // must also have reached the number of projects counted before.
        if (!homeScreen || !waitFor([homeScreen, projectCount] {
                ProjectController *list = ProjectController::to();
                return !homeScreen->isLoading() && !list->isLoading() &&
                       list->projects().size() >= projectCount;
            }))
            return nullptr;
        return homeScreen;
    }

    // An upload run for the row's gallery: the queued file again, or a new one; ends with the run.
    void upload()
    {
        auto *screen = find<ManageGalleryController>();
        GalleryUploadService *uploads = GalleryUploadService::to();
        // Listens before the run starts, so that the end of a very short run is not missed.
        QSignalSpy finished(uploads, &GalleryUploadService::runFinished);
        // After a refusal the file is still queued and the repeat sends that same file. After a
        // run that recovered by itself the queue is empty, so the repeat drops a new picture.
        if (screen->pendingUploads()->rowCount() > 0)
            screen->resumeUploads();
        else
            screen->onFilesDropped({jpeg()});
        // The 30 seconds include the time a run spends waiting for the connection to return. A
        // failure here leaves just this helper; sweep() finds it through currentTestFailed().
        QVERIFY(finished.wait(30000));
    }
    // The same member's role, as the service holds it.
    QString memberRole(const QString &memberId) const
    {
        const auto members =
            call("GET", QStringLiteral("business/%1/members/").arg(seeded("business_id")));
        for (const QJsonValue &member : members.json.object().value("members").toArray())
            if (member[QStringLiteral("id")].toString() == memberId)
                return member[QStringLiteral("role")].toString();
        // An empty role means that the person is no longer a member, which is how the removal row
        // sees its success.
        return {};
    }
    QString invitationStatus(const QString &invitationId) const
    {
        const auto invitations =
            call("GET", QStringLiteral("business/%1/invitations/").arg(seeded("business_id")));
        for (const QJsonValue &invitation :
             invitations.json.object().value("invitations").toArray())
            if (invitation[QStringLiteral("id")].toString() == invitationId)
                return invitation[QStringLiteral("status")].toString();
        // Empty if the service does not list the invitation, which no row takes for a cancelled
        // one.
        return {};
    }
};

namespace {

using Step = void (*)(Sweep &);
using Check = bool (*)(Sweep &);
using Text = QString (*)(Sweep &);

// One endpoint and the controller call that reaches it.
struct Endpoint
{
    const char *group;
    // Together with the group and the fault it forms the row's name, and it appears again in the
    // line printed for the table of outcomes.
    const char *endpoint; // as the table names it
    const char *driver;   // the controller call that reaches it
    // The patterns mostly start at "^" and end at "/?$", so that a rule for one project,
    // "events/<id>/", does not catch the longer paths below it such as its galleries.
    const char *path;     // the fault's pattern, searched in the request path
    const char *method;
    // These members are plain function pointers, so the lambdas in the table capture nothing. What
    // one step has to tell the next goes through the Sweep they are given.
    Step prepare; // opens the screen, without faults; may be null
    Step act;     // drives the controller until its call ended
    Check busy;   // a busy or loading flag still up; may be null (the controller has none)
    Text state;   // the controller's error state as the screen shows it; may be null
    Check done;   // after a fault-free act: the change or the load took place
    // What the user is shown (a regular expression over the shown texts and the state), after a
    // refusal and after no answer; empty when the behaviour shows nothing.
    const char *onRefusal;
    // Used for the time-out and for the dropped connection alike, as the client gets no answer in
    // either case.
    const char *onNoAnswer;
};

// Like the helpers below, it looks the controller up at each call and keeps no pointer, because
// going home and opening a screen again replaces the controller. It gives null if the screen is
// not open.
ManageProjectController *workspace()
{
    return find<ManageProjectController>();
}
ManageGalleryController *galleryScreen()
{
    return find<ManageGalleryController>();
}
// Selection controllers are registered under their gallery's id, so the lookup needs the Sweep to
// know the seeded gallery.
PhotoSelectionController *selections(Sweep &s)
{
    return find<PhotoSelectionController>(s.seeded("photo_selection_gallery_id"));
}
// Null once a successful save has closed the form, which is why the busy checks of the save rows
// test the pointer first.
ProjectFormController *form()
{
    return find<ProjectFormController>();
}
HomeController *homeScreen()
{
    return find<HomeController>();
}
AiDeliveryController *ai()
{
    return find<AiDeliveryController>();
}
BusinessDetailsController *details()
{
    return find<BusinessDetailsController>();
}
TeamManagementController *team()
{
    return find<TeamManagementController>();
}
TransactionController *transactions()
{
    return find<TransactionController>();
}

// Runs the event loop until the task has ended. The limit of 60 seconds lies far above the
// client's time-outs, so a failing call ends by its own error and not by this wait.
template <class T> void await(QCoro::Task<T> task)
{
    test::waitForTask(std::move(task), 60s);
}

// The state texts of the controllers that have one.
QString homeState(Sweep &)
{
    // Dashboard and profile are reported separately. The patterns of the two rows match the whole
    // text, so they also prove that the part without a fault did load.
    QStringList parts;
    if (!homeScreen()->dashboard())
        parts << QStringLiteral("state: dashboard empty (plan \"%1\")")
                     .arg(homeScreen()->dashboardInfo().planName);
    if (!homeScreen()->profile())
        parts << QStringLiteral("state: no profile");
    return parts.join(QStringLiteral("; "));
}
QString foldersState(Sweep &)
{
    // An empty text means nothing to report, and outcome() then leaves the state out altogether.
    // The other state helpers follow the same rule, aiState excepted.
    return workspace()->foldersError().isEmpty()
               ? QString()
               : QStringLiteral("state: ") + workspace()->foldersError();
}
QString imagesState(Sweep &)
{
    return galleryScreen()->imagesError().isEmpty()
               ? QString()
               : QStringLiteral("state: ") + galleryScreen()->imagesError();
}
QString selectionsState(Sweep &s)
{
    return selections(s)->isIncomplete() ? QStringLiteral("state: incomplete") : QString();
}
QString aiState(Sweep &)
{
    // Always gives a text, also "state: active" when all went well. That does no harm in the
    // repeat, where the outcome is only compared with the pattern of the failure.
    return QStringLiteral("state: ") + ai()->stateName();
}
// A run that got no answer waits for the connection and sends the file itself.
constexpr const char *waitedAndSent = "^snackbar: Successfully uploaded 1 images$";

QString queueState(Sweep &)
{
    // After a refusal this reads "state: 1 queued", which proves that the user's file was not
    // lost. An empty queue adds nothing.
    const int pending = galleryScreen()->pendingUploads()->rowCount();
    return pending ? QStringLiteral("state: %1 queued").arg(pending) : QString();
}
QString membersState(Sweep &)
{
    return team()->membersError().isEmpty() ? QString()
                                            : QStringLiteral("state: ") + team()->membersError();
}
QString invitationsState(Sweep &)
{
    return team()->invitationsError().isEmpty()
               ? QString()
               : QStringLiteral("state: ") + team()->invitationsError();
}

void prepareHome(Sweep &s)
{
    QVERIFY(s.openHome());
}
void prepareWorkspace(Sweep &s)
{
    // A new project for each row, so that renaming, a new status or deleting does not touch the
    // seeded projects other rows use.
    s.projectId = s.newProject();
    QVERIFY(s.openWorkspace(s.projectId));
}
void prepareForm(Sweep &s)
{
    QVERIFY(s.openForm(QStringLiteral("/project/create")));
}
void prepareSelections(Sweep &s)
{
    QVERIFY(s.openSelections());
}
void prepareBusiness(Sweep &s)
{
    QVERIFY(s.openBusiness());
}
void prepareBilling(Sweep &s)
{
    QVERIFY(s.openBilling());
}
void prepareUpload(Sweep &s)
{
    // A folder of its own, so that the check for duplicates sees no files but those this row has
    // sent.
    s.galleryId = s.newFolder(s.seeded("wedding_project_id"), 1);
    QVERIFY(s.openGallery(s.galleryId, 1));
}
void prepareSmallGallery(Sweep &s)
{
    QVERIFY(s.openGallery(s.seeded("small_gallery_id"), 1));
    // Two images are the least that can be reordered. The three delete rows each take one image
    // out of this gallery for good before the reorder rows use it.
    QVERIFY(galleryScreen()->uploadedImages()->count() >= 2);
}
void prepareTeam(Sweep &s)
{
    QVERIFY(s.openBusiness());
}
void actRefreshHome(Sweep &)
{
    await(homeScreen()->refreshHome());
}
bool homeLoading(Sweep &)
{
    return homeScreen()->isLoading();
}
bool homeLoaded(Sweep &)
{
    // Both parts must be there after the repeat, though a row fails only one of them.
    return homeScreen()->dashboard() && homeScreen()->profile();
}
bool uploading(Sweep &)
{
    // The screen and the upload service keep their own notion of a run, so both must have ended.
    return galleryScreen()->isUploading() || GalleryUploadService::to()->isRunActive();
}
// Nothing left in the queue, and each file in the gallery once (a run that recovered by itself
// sent its file already; the repeat then sends a second one).
bool uploaded(Sweep &s)
{
    // A set drops repeated names, so equal sizes mean that no file was sent twice. Two images
    // named IMG_4.jpg and IMG_5.jpg pass; two copies of IMG_4.jpg give one name for two images and
    // fail.
    QSet<QString> names;
    const QJsonArray images = s.galleryImages(s.galleryId);
    for (const QJsonValue &image : images)
        names.insert(image[QStringLiteral("file_name")].toString());
    return galleryScreen()->pendingUploads()->rowCount() == 0 && !images.isEmpty() &&
           names.size() == images.size();
}
bool selectionsLoading(Sweep &s)
{
    // Loading the lists and changing a setting have separate flags; the rows of this group cover
    // both kinds of call, so one check serves them all.
    return selections(s)->isLoading() || selections(s)->settingsBusy();
}
bool teamLoading(Sweep &)
{
    return team()->membersLoading() || team()->invitationsLoading() || team()->inviting();
}
bool aiLoading(Sweep &)
{
    return ai()->state() == AiDeliveryStates::loading || ai()->isLoadingRegistrations();
}

// A setting switch of the gallery screen: flipped, then waited for.
template <void (ManageGalleryController::*toggle)(), bool (ManageGalleryController::*value)() const>
void actSetting(Sweep &s)
{
    // The target is the opposite of the present value, worked out before the switch is flipped.
    // The repeat works it out again from whatever the failure left behind.
    s.wanted = (galleryScreen()->*value)() ? QStringLiteral("false") : QStringLiteral("true");
    (galleryScreen()->*toggle)();
    // The toggle returns nothing to wait for, so the end of its request is seen by the busy flag.
    QVERIFY(Sweep::waitFor([] { return !galleryScreen()->settingsBusy(); }));
}
template <bool (ManageGalleryController::*value)() const, const char *key>
bool settingTaken(Sweep &s)
{
    // The switch must have reached the wanted value on the screen, and the service must hold the
    // same value; either one alone is not enough.
    const bool now = (galleryScreen()->*value)();
    const QJsonObject held =
        Sweep::record(s.call("GET", QStringLiteral("events/galleries/%1/").arg(s.galleryId)));
    return (now ? u"true" : u"false") == s.wanted && held.value(QLatin1String(key)).toBool() == now;
}
template <bool (ManageGalleryController::*value)() const, const char *key>
QString settingState(Sweep &s)
{
    // Asks the service even while the fault is set, which works because the rule covers PATCH and
    // this is a GET. A switch that did not return to its old value after the failure differs from
    // the service, and the added text then breaks the row's pattern.
    const QJsonObject held =
        Sweep::record(s.call("GET", QStringLiteral("events/galleries/%1/").arg(s.galleryId)));
    return held.value(QLatin1String(key)).toBool() == (galleryScreen()->*value)()
               ? QString()
               : QStringLiteral("state: switch differs from the service");
}
void prepareSettings(Sweep &s)
{
    s.galleryId = s.seeded("small_gallery_id");
    QVERIFY(s.openGallery(s.galleryId, 1));
}
// Named arrays, because a string literal cannot be passed as a template argument of pointer type.
constexpr char publishedKey[] = "is_published";
constexpr char watermarkKey[] = "enable_watermark";
constexpr char originalKey[] = "upload_original";

const QList<Endpoint> &endpoints()
{
    // Built once and kept for the whole run, so the references to its rows stay valid and the
    // indexes noted in sweep_data() still fit in sweep(). The order matters in places: the last
    // remove-member row removes the very member whose role the update-member rows change.
    static const QList<Endpoint> list{
        // --- sign-in and token renewal
        {"auth", "POST user/login/", "LoginController::signIn", "^/api/v5/user/login/?$", "POST",
         [](Sweep &s) { s.login = std::make_unique<LoginController>(); },
         [](Sweep &s) {
             // Filled in at each attempt from the Sweep. The password may be changed by a later
             // row, so it is not taken from the service's start values.
             s.login->setEmail(s.service.demoEmail());
             s.login->setPassword(s.password);
             await(s.login->signIn());
         },
         nullptr, nullptr, [](Sweep &) { return Sweep::navigator()->currentRoute() == u"/home"; },
         "^notice Sorry\\.\\.\\.: Injected fault\\.$",
         "^notice Sorry\\.\\.\\.: (Receive timeout|No internet connection)\\.$"},
        {"auth", "POST user/token/refresh/ (renewal after a 401)",
         "BusinessController::refreshBusiness", "^/api/v5/user/token/refresh/?$", "POST",
         prepareBusiness,
         [](Sweep &s) {
             // The tokens are expired at the service first, so the business request is answered
             // with a 401 and the client has to renew. The fault hits that renewal and not the
             // business request itself.
             QCOMPARE(s.service.dev("POST", QStringLiteral("tokens/expire")).status, 200);
             await(find<BusinessController>()->refreshBusinessTask());
         },
         [](Sweep &) { return find<BusinessController>()->isLoading(); }, nullptr,
         // The program holds a token the service accepts again.
         [](Sweep &s) { return s.call("GET", QStringLiteral("user/profile/")).status == 200; },
         "^snackbar: Token is expired\\.$", "^snackbar: Token is expired\\.$"},
        {"auth", "GET user/profile/ (sign-in check at start)", "AuthController::checkSignIn",
         "^/api/v5/user/profile/?$", "GET", nullptr,
         [](Sweep &s) { s.check = test::waitForTask(AuthController::to()->checkSignIn(), 60s); },
         nullptr,
         [](Sweep &s) {
             // Unreachable keeps the stored tokens (the start goes to the offline screen);
             // Rejected would send the user to the sign-in screen.
             if (s.check == AuthController::SignInCheck::Unreachable)
                 return AuthController::to()->getAccessToken().isEmpty()
                            ? QStringLiteral("state: unreachable, tokens lost")
                            : QStringLiteral("state: unreachable, tokens kept");
             // A rejected sign-in would give "signed out", which neither pattern of the row
             // accepts: a service that fails must not cost the user the stored sign-in. A valid
             // one gives no text.
             return s.check == AuthController::SignInCheck::Rejected
                        ? QStringLiteral("state: signed out")
                        : QString();
         },
         [](Sweep &s) { return s.check == AuthController::SignInCheck::Valid; },
         "^state: unreachable, tokens kept$", "^state: unreachable, tokens kept$"},

        // --- home: dashboard and profile
        {"home", "GET dashboard/", "HomeController::refreshHome", "^/api/v5/dashboard/?$", "GET",
         prepareHome, actRefreshHome, homeLoading, homeState, homeLoaded,
         "^state: dashboard empty \\(plan \"No Plan\"\\)$",
         "^state: dashboard empty \\(plan \"No Plan\"\\)$"},
        {"home", "GET user/profile/", "HomeController::refreshHome", "^/api/v5/user/profile/?$",
         "GET", prepareHome, actRefreshHome, homeLoading, homeState, homeLoaded,
         "^state: no profile$", "^state: no profile$"},
        {"profile", "PATCH user/profile/ (display name)", "HomeController::updateProfileName",
         "^/api/v5/user/profile/?$", "PATCH", prepareHome,
         [](Sweep &s) {
             // A new name at each attempt, so that the repeat cannot be taken for done because of
             // a name left by the first one.
             s.wanted = s.unique(QStringLiteral("Aarav "));
             await(homeScreen()->updateProfileNameTask(s.wanted));
         },
         nullptr,
         [](Sweep &s) {
             // The row expects nothing to be shown, so a name that changed on the screen although
             // the service refused it would turn up here and fail the row.
             return homeScreen()->profileInfo().nameText == s.wanted
                        ? QStringLiteral("state: name changed")
                        : QString();
         },
         [](Sweep &s) { return homeScreen()->profileInfo().nameText == s.wanted; }, "", ""},
        {"profile", "POST user/password/change/", "HomeController::submitPasswordChange",
         "^/api/v5/user/password/change/?$", "POST", prepareHome,
         [](Sweep &s) {
             const QString fresh = s.unique(QStringLiteral("Sweep#2026-"));
             await(homeScreen()->submitPasswordChangeTask(s.password, fresh));
             // Taken over on success alone. After a failed change the old password is still valid,
             // and the repeat and later rows must present it.
             if (homeScreen()->passwordNoticeSuccess())
                 s.password = fresh;
         },
         nullptr,
         [](Sweep &) {
             return QStringLiteral("state: %1 %2")
                 .arg(homeScreen()->passwordNoticeTitle(), homeScreen()->passwordNoticeMessage());
         },
         [](Sweep &) { return homeScreen()->passwordNoticeSuccess(); },
         "^state: Password Update Failed! Password change failed!$",
         "^state: Password Update Failed! Password change failed!$"},

        // --- projects
        {"projects", "GET events/ (project list)", "ProjectController::loadPages",
         "^/api/v5/events/?$", "GET", nullptr,
         [](Sweep &s) {
             // A new controller at each attempt, so the list starts out empty. A failed load then
             // leaves it empty, and records from an earlier load cannot hide that.
             s.projects = std::make_unique<ProjectController>(ProjectRepository::to());
             await(s.projects->loadPages());
         },
         [](Sweep &s) { return s.projects->isLoading(); },
         [](Sweep &s) {
             return s.projects->isEmpty() ? QStringLiteral("state: empty list") : QString();
         },
         [](Sweep &s) { return s.projects->projects().size() >= 20; },
         "^notice Sorry\\.\\.\\.: The projects could not be loaded\\.; state: empty list$",
         "^notice Sorry\\.\\.\\.: The projects could not be loaded\\.; state: empty list$"},
        {"projects", "GET events/statuses/", "ProjectFormController::loadEventStatuses",
         "^/api/v5/events/statuses/?$", "GET", prepareForm,
         [](Sweep &) { await(form()->loadEventStatuses()); }, nullptr,
         [](Sweep &) {
             // The statuses were loaded when the form opened. The failed reload must leave them in
             // place, as the row expects no text at all.
             return form()->eventStatuses().isEmpty() ? QStringLiteral("state: no statuses")
                                                      : QString();
         },
         [](Sweep &) { return !form()->eventStatuses().isEmpty(); }, "", ""},
        {"projects", "GET events/types/", "ProjectFormController::loadEventTypes",
         "^/api/v5/events/types/?$", "GET", prepareForm,
         [](Sweep &) { await(form()->loadEventTypes()); }, nullptr,
         [](Sweep &) {
             return form()->eventTypes().isEmpty() ? QStringLiteral("state: no event types")
                                                   : QString();
         },
         [](Sweep &) { return !form()->eventTypes().isEmpty(); }, "", ""},
        {"projects", "POST events/ (create)", "ProjectFormController::save", "^/api/v5/events/?$",
         "POST",
         [](Sweep &s) {
             QVERIFY(s.openForm(QStringLiteral("/project/create")));
             ProjectFormController *f = form();
             const QVariantList types = f->eventTypeList();
             // The form selects by position in its list and not by id, so the position of the type
             // is searched by name.
             for (int i = 0; i < types.size(); ++i)
                 if (types.at(i).toMap().value("name").toString() == u"Other")
                     f->selectEventType(i);
             f->selectEventStatus(0);
             f->updateNameField(QStringLiteral("event_name"), s.unique(QStringLiteral("Created ")));
             f->updateDate(QDate(2026, 6, 1));
             f->updateVenue(QStringLiteral("Hall"));
             f->updateVenueAddress(QStringLiteral("Road 1"));
             // The form must be complete before the fault is set. With an error left in it, save()
             // could stop before any request and the fault would never be met.
             QVERIFY(f->validate().isEmpty());
         },
         [](Sweep &) { await(form()->save()); },
         [](Sweep &) { return form() && form()->isLoading(); }, nullptr,
         [](Sweep &) { return Sweep::navigator()->currentRoute() == u"/base"; },
         "^notice Error: Injected fault\\.$", "^notice Error: Error: .+$"},
        {"projects", "PUT events/<id>/ (edit)", "ProjectFormController::save",
         "^/api/v5/events/[^/]+/?$", "PUT",
         [](Sweep &s) {
             s.projectId = s.newProject();
             QVERIFY(s.openForm(QStringLiteral("/project/edit"),
                                QVariant::fromValue(s.project(s.projectId))));
             // Only the venue changes, and the check reads it back from the service, so the edit
             // must really have been stored.
             s.wanted = s.unique(QStringLiteral("Venue "));
             form()->updateVenue(s.wanted);
         },
         [](Sweep &) { await(form()->save()); },
         [](Sweep &) { return form() && form()->isLoading(); }, nullptr,
         [](Sweep &s) { return s.project(s.projectId).venue == s.wanted; },
         "^notice Error: Injected fault\\.$", "^notice Error: Error: .+$"},
        {"projects", "PATCH events/<id>/ (title)", "ManageProjectController::updateProjectTitle",
         "^/api/v5/events/[^/]+/?$", "PATCH", prepareWorkspace,
         [](Sweep &s) {
             s.wanted = s.unique(QStringLiteral("Title "));
             await(workspace()->updateProjectTitle(s.wanted));
         },
         nullptr, nullptr, [](Sweep &s) { return workspace()->project()->title == s.wanted; },
         "^dialog Sorry: Injected fault\\.$", ""},
        {"projects", "PATCH events/<id>/ (status)", "ManageProjectController::updateProjectStatus",
         "^/api/v5/events/[^/]+/?$", "PATCH",
         [](Sweep &s) {
             prepareWorkspace(s);
             // The statuses are not part of what openWorkspace waits for. They must be there
             // before the fault, as the row picks its new status from them.
             QVERIFY(Sweep::waitFor([] { return workspace()->eventStatuses().size() > 1; }));
         },
         [](Sweep &s) {
             const EventStatus status = workspace()->eventStatuses().last();
             // Kept as text like all wanted values; a status without an id counts as 0, the same
             // way as in the check.
             s.wanted = QString::number(qint64(status.id.value_or(0)));
             await(workspace()->updateProjectStatus(status));
         },
         nullptr, nullptr,
         [](Sweep &s) {
             return QString::number(workspace()->project()->status.value_or(0)) == s.wanted;
         },
         "^dialog Sorry: Injected fault\\.$", ""},
        {"projects", "PATCH events/<id>/ (cover image, form)",
         "ManageProjectController::uploadCoverImage", "^/api/v5/events/[^/]+/?$", "PATCH",
         prepareWorkspace, [](Sweep &s) { await(workspace()->uploadCoverImage(s.jpeg())); },
         nullptr, nullptr,
         [](Sweep &) { return !workspace()->project()->coverImage.value_or(QString()).isEmpty(); },
         "^snackbar: Failed to upload cover image$", ""},
        {"projects", "GET events/<id>/remove-cover-image/",
         "ManageProjectController::removeCoverImage", "/remove-cover-image/?$", "GET",
         [](Sweep &s) {
             // A cover must exist before it can be removed, so one is uploaded while no fault is
             // set. This endpoint changes data although it is called with GET.
             prepareWorkspace(s);
             await(workspace()->uploadCoverImage(s.jpeg()));
             QVERIFY(!workspace()->project()->coverImage.value_or(QString()).isEmpty());
         },
         [](Sweep &) { await(workspace()->removeCoverImageTask()); }, nullptr, nullptr,
         [](Sweep &) { return workspace()->project()->coverImage.value_or(QString()).isEmpty(); },
         "^snackbar: Failed to remove cover image$", ""},
        {"projects", "DELETE events/<id>/", "ManageProjectController::deleteProject",
         "^/api/v5/events/[^/]+/?$", "DELETE", prepareWorkspace,
         [](Sweep &) { await(workspace()->deleteProject()); }, nullptr, nullptr,
         [](Sweep &s) {
             // The service itself must no longer know the project. Since the repeat has to
             // succeed, the failed first attempt must have left the project in place.
             return s.call("GET", QStringLiteral("events/%1/").arg(s.projectId)).status == 404;
         },
         "^dialog Sorry: Injected fault\\.$", ""},

        // --- folders of a project
        {"galleries", "GET events/<id>/galleries/",
         "ManageProjectController::onInit (opening the project)",
         "^/api/v5/events/[^/]+/galleries/?$", "GET",
         [](Sweep &s) {
             // Prepares data at the service but opens nothing: the call under test is the one made
             // while the workspace opens, so that is left to act.
             s.projectId = s.newProject();
             s.newFolder(s.projectId, 1);
         },
         [](Sweep &s) {
             // Going home first makes the repeat open a new workspace, whose first load asks for
             // the folders again.
             Sweep::home();
             ManageProjectController::openProject(s.project(s.projectId));
             QVERIFY(Sweep::waitFor([] { return !workspace()->isLoading(); }));
         },
         [](Sweep &) { return workspace()->isLoading(); }, foldersState,
         [](Sweep &) { return workspace()->digitalFolders().size() == 1; },
         "^state: Injected fault\\.$", "^state: The service could not be reached\\.$"},
        {"galleries", "POST events/galleries/ (new folder)",
         "ManageProjectController::createFolder", "^/api/v5/events/galleries/?$", "POST",
         prepareWorkspace,
         [](Sweep &s) {
             // The project starts without folders. Exactly one after the repeat shows that the
             // failed attempt left no folder behind on the screen.
             await(workspace()->createFolder(GalleryTypes::digitalGallery,
                                             s.unique(QStringLiteral("Folder "))));
         },
         nullptr, nullptr, [](Sweep &) { return workspace()->digitalFolders().size() == 1; },
         "^dialog Sorry: Injected fault\\.$", ""},
        {"galleries", "PATCH events/galleries/<id>/ (rename)",
         "ManageProjectController::renameFolder", "^/api/v5/events/galleries/[^/]+/?$", "PATCH",
         [](Sweep &s) {
             s.projectId = s.newProject();
             s.galleryId = s.newFolder(s.projectId, 1);
             QVERIFY(s.openWorkspace(s.projectId));
         },
         [](Sweep &s) {
             s.wanted = s.unique(QStringLiteral("Renamed "));
             // The project has a single folder, so the first is the one to rename. It is read
             // again at each attempt, as the controller may have replaced its records.
             await(workspace()->renameFolder(
                 workspace()->galleriesOf(GalleryTypes::digitalGallery).first(), s.wanted));
         },
         nullptr, nullptr,
         [](Sweep &s) {
             return workspace()->digitalFolders().first().toMap().value("name").toString() ==
                    s.wanted;
         },
         "^dialog Sorry: Injected fault\\.$", ""},
        {"galleries", "DELETE events/galleries/<id>/", "ManageProjectController::removeFolder",
         "^/api/v5/events/galleries/[^/]+/?$", "DELETE",
         [](Sweep &s) {
             s.projectId = s.newProject();
             // The folder is the only one in its project, so an empty list after the repeat proves
             // the removal.
             s.galleryId = s.newFolder(s.projectId, 1);
             QVERIFY(s.openWorkspace(s.projectId));
         },
         [](Sweep &s) { await(workspace()->removeFolder(s.galleryId)); }, nullptr, nullptr,
         [](Sweep &) { return workspace()->digitalFolders().isEmpty(); },
         "^dialog Sorry: Injected fault\\.$", "^dialog Sorry: Something went wrong\\.\\.$"},

        // --- a gallery's images and settings
        {"galleries", "GET events/gallery-images",
         "ManageGalleryController::onInit (opening the gallery)",
         "^/api/v5/events/gallery-images/?$", "GET", nullptr,
         [](Sweep &s) {
             Sweep::home();
             // The images are requested as the gallery opens, so the fault has to be set before
             // this step and the row has no prepare.
             ManageGalleryController::openGallery(s.gallery(s.seeded("small_gallery_id")),
                                                  GalleryTypes::digitalGallery);
             QVERIFY(Sweep::waitFor([] { return !galleryScreen()->isLoading(); }));
         },
         [](Sweep &) { return galleryScreen()->isLoading() || galleryScreen()->isPageLoading(); },
         imagesState, [](Sweep &) { return galleryScreen()->uploadedImages()->count() > 0; },
         "^state: Injected fault\\.$", "^state: The service could not be reached\\.$"},
        {"galleries", "POST events/gallery-images/bulk-delete/",
         "ManageGalleryController::deleteSelectedImages", "/gallery-images/bulk-delete/?$", "POST",
         prepareSmallGallery,
         [](Sweep &s) {
             s.targetId = galleryScreen()->uploadedImages()->imageIdAt(0);
             // The failed attempt may leave the image selected. Toggling it again in the repeat
             // would take the selection away, and nothing would be deleted.
             if (!galleryScreen()->selectedImageIds().contains(s.targetId))
                 galleryScreen()->toggleImageSelection(s.targetId);
             galleryScreen()->deleteSelectedImages();
             // The deletion returns nothing to wait for. The overlay that covers the screen during
             // the work is the sign of its end, and this wait also fails if the overlay never goes
             // away.
             QVERIFY(Sweep::waitFor([] { return !Sweep::notifier()->overlayVisible(); }));
         },
         nullptr, nullptr,
         [](Sweep &s) {
             for (const QJsonValue &image : s.galleryImages(s.seeded("small_gallery_id")))
                 if (image[QStringLiteral("id")].toString() == s.targetId)
                     return false;
             // Gone from the service is not enough: the screen's first image must have changed
             // too.
             return galleryScreen()->uploadedImages()->imageIdAt(0) != s.targetId;
         },
         "", ""},
        {"galleries", "POST events/gallery-images/reorder/",
         "ManageGalleryController::reorderImages", "/gallery-images/reorder/?$", "POST",
         prepareSmallGallery,
         [](Sweep &) {
             // Moves the first image to the second place. The images must be at least two, which
             // prepareSmallGallery has checked.
             galleryScreen()->reorderImages(0, 1);
             QVERIFY(Sweep::waitFor([] { return !Sweep::notifier()->overlayVisible(); }));
         },
         nullptr,
         [](Sweep &s) {
             const QJsonArray held = s.galleryImages(s.seeded("small_gallery_id"));
             const auto *local = galleryScreen()->uploadedImages();
             // Compares as far as both lists reach. Any difference means that the screen still
             // shows an order the service did not take, and the text would break the row's
             // pattern.
             for (int i = 0; i < local->count() && i < held.size(); ++i)
                 if (held.at(i)[QStringLiteral("id")].toString() != local->imageIdAt(i))
                     return QStringLiteral("state: local order differs from the service");
             return QString();
         },
         [](Sweep &s) {
             const QJsonArray held = s.galleryImages(s.seeded("small_gallery_id"));
             const auto *local = galleryScreen()->uploadedImages();
             for (int i = 0; i < local->count(); ++i)
                 if (held.at(i)[QStringLiteral("id")].toString() != local->imageIdAt(i))
                     return false;
             return true;
         },
         "^notice Error: The new order of the images was not saved\\.$",
         "^notice Error: The new order of the images was not saved\\.$"},
        {"galleries", "PATCH events/galleries/<id>/ (published)",
         "ManageGalleryController::togglePublishStatus", "^/api/v5/events/galleries/[^/]+/?$",
         "PATCH", prepareSettings,
         actSetting<&ManageGalleryController::togglePublishStatus,
                    &ManageGalleryController::isPublished>,
         [](Sweep &) { return galleryScreen()->settingsBusy(); },
         settingState<&ManageGalleryController::isPublished, publishedKey>,
         settingTaken<&ManageGalleryController::isPublished, publishedKey>,
         "^notice Error: The gallery was not (un)?published: Injected fault\\.$",
         "^notice Error: The gallery was not (un)?published: the service did not answer \\(.+\\)$"},
        {"galleries", "PATCH events/galleries/<id>/ (watermark)",
         "ManageGalleryController::toggleWatermarkStatus", "^/api/v5/events/galleries/[^/]+/?$",
         "PATCH", prepareSettings,
         actSetting<&ManageGalleryController::toggleWatermarkStatus,
                    &ManageGalleryController::enableWatermark>,
         [](Sweep &) { return galleryScreen()->settingsBusy(); },
         settingState<&ManageGalleryController::enableWatermark, watermarkKey>,
         settingTaken<&ManageGalleryController::enableWatermark, watermarkKey>,
         "^notice Error: The watermark was not turned (on|off): Injected fault\\.$",
         "^notice Error: The watermark was not turned (on|off): the service did not answer "
         "\\(.+\\)$"},
        {"galleries", "PATCH events/galleries/<id>/ (upload originals)",
         "ManageGalleryController::toggleUploadImageQuality", "^/api/v5/events/galleries/[^/]+/?$",
         "PATCH", prepareSettings,
         actSetting<&ManageGalleryController::toggleUploadImageQuality,
                    &ManageGalleryController::uploadOriginal>,
         [](Sweep &) { return galleryScreen()->settingsBusy(); },
         settingState<&ManageGalleryController::uploadOriginal, originalKey>,
         settingTaken<&ManageGalleryController::uploadOriginal, originalKey>,
         "^notice Error: Uploading original images was not turned (on|off): Injected fault\\.$",
         "^notice Error: Uploading original images was not turned (on|off): the service did not "
         "answer "
         "\\(.+\\)$"},

        // --- uploads: the address, the bytes, the confirmation. A refusal leaves the file
        // queued; no answer makes the run wait for the connection and send it by itself.
        {"uploads", "POST events/images/upload/ (address)",
         "ManageGalleryController::onFilesDropped, then resumeUploads",
         "^/api/v5/events/images/upload/?$", "POST", prepareUpload, [](Sweep &s) { s.upload(); },
         uploading, queueState, uploaded, "^.*state: 1 queued$", waitedAndSent},
        {"uploads", "PUT storage address (bytes)",
         "ManageGalleryController::onFilesDropped, then resumeUploads", "^/storage/uploads/", "PUT",
         prepareUpload, [](Sweep &s) { s.upload(); }, uploading, queueState, uploaded,
         "^.*state: 1 queued$", waitedAndSent},
        {"uploads", "POST events/images/verify/ (confirmation)",
         "ManageGalleryController::onFilesDropped, then resumeUploads",
         "^/api/v5/events/images/verify/?$", "POST", prepareUpload, [](Sweep &s) { s.upload(); },
         uploading, queueState, uploaded, "^.*state: 1 queued$", waitedAndSent},

        // --- photo selections
        {"selections", "GET events/gallery-selection/<id>/", "PhotoSelectionController::fetchData",
         "^/api/v5/events/gallery-selection/[^/]+/?$", "GET", prepareSelections,
         [](Sweep &s) { await(selections(s)->fetchData()); }, selectionsLoading, selectionsState,
         [](Sweep &s) {
             // The images are required as well as the missing mark, since a load that ended with
             // an empty list would otherwise pass.
             return !selections(s)->isIncomplete() && !selections(s)->selectedImages().isEmpty();
         },
         "^snackbar: Failed to load photo selection data; state: incomplete$",
         "^snackbar: Failed to load photo selection data; state: incomplete$"},
        {"selections", "GET events/gallery-selection/<id>/selections/",
         "PhotoSelectionController::fetchData", "/gallery-selection/[^/]+/selections/?$", "GET",
         prepareSelections, [](Sweep &s) { await(selections(s)->fetchData()); }, selectionsLoading,
         selectionsState,
         [](Sweep &s) {
             return !selections(s)->isIncomplete() && !selections(s)->selectedImages().isEmpty();
         },
         "^snackbar: Failed to load photo selection data; state: incomplete$",
         "^snackbar: Failed to load photo selection data; state: incomplete$"},
        {"selections", "POST events/gallery-selection/<id>/max-count/",
         "PhotoSelectionController::saveMaxSelections", "/gallery-selection/[^/]+/max-count/?$",
         "POST", prepareSelections,
         [](Sweep &s) {
             // Grows with the counter, so each attempt asks for a maximum not used before: with
             // the counter at 41 it becomes 42 and the value sent is 72.
             s.wanted = QString::number(30 + ++s.serial);
             selections(s)->setMaxSelectionsText(s.wanted);
             await(selections(s)->sendMaxSelections());
         },
         selectionsLoading, nullptr,
         [](Sweep &s) { return QString::number(selections(s)->maxSelections()) == s.wanted; },
         "^snackbar: Failed to update maximum selections$",
         "^snackbar: Error updating maximum selections$"},
        {"selections", "POST events/gallery-selection/<id>/auto-lock/",
         "PhotoSelectionController::toggleAutoLockStatus", "/gallery-selection/[^/]+/auto-lock/?$",
         "POST", prepareSelections,
         [](Sweep &s) {
             // Worked out from the present value at each attempt, because a failed change leaves
             // the switch as it was and the repeat must aim for the same side again.
             s.wanted = selections(s)->autoLock() ? QStringLiteral("off") : QStringLiteral("on");
             await(selections(s)->sendAutoLockStatus());
         },
         selectionsLoading, nullptr,
         [](Sweep &s) { return selections(s)->autoLock() == (s.wanted == u"on"); },
         "^snackbar: Failed to update auto-lock status$",
         "^snackbar: Error updating auto-lock status$"},
        {"selections", "POST events/gallery-selection/<id>/lock/",
         "PhotoSelectionController::toggleLockStatus", "/gallery-selection/[^/]+/lock/?$", "POST",
         [](Sweep &s) {
             // The lock is taken off at the service before the screen loads, so that the
             // controller starts unlocked and its toggle goes to the lock endpoint. The row thus
             // does not depend on what earlier rows left.
             s.call("POST", QStringLiteral("events/gallery-selection/%1/unlock/")
                                .arg(s.seeded("photo_selection_gallery_id")));
             prepareSelections(s);
             QVERIFY(!selections(s)->isLocked());
         },
         [](Sweep &s) { await(selections(s)->sendLockStatus()); }, selectionsLoading, nullptr,
         [](Sweep &s) { return selections(s)->isLocked(); },
         "^snackbar: Failed to update lock status$", "^snackbar: Error updating lock status$"},
        {"selections", "POST events/gallery-selection/<id>/unlock/",
         "PhotoSelectionController::toggleLockStatus", "/gallery-selection/[^/]+/unlock/?$", "POST",
         [](Sweep &s) {
             // The mirror image of the row above: with the gallery locked before the load, the
             // same toggle goes to the unlock endpoint.
             s.call("POST", QStringLiteral("events/gallery-selection/%1/lock/")
                                .arg(s.seeded("photo_selection_gallery_id")));
             prepareSelections(s);
             QVERIFY(selections(s)->isLocked());
         },
         [](Sweep &s) { await(selections(s)->sendLockStatus()); }, selectionsLoading, nullptr,
         [](Sweep &s) { return !selections(s)->isLocked(); },
         "^snackbar: Failed to update lock status$", "^snackbar: Error updating lock status$"},

        // --- AI delivery
        {"ai", "GET ai/services/check-availability", "AiDeliveryController::refreshAiService",
         "^/api/v5/ai/services/check-availability/?$", "GET",
         [](Sweep &s) { QVERIFY(s.openAiDelivery(s.seeded("wedding_project_id"))); },
         [](Sweep &) { await(ai()->refreshAiServiceTask()); }, aiLoading, aiState,
         [](Sweep &) { return ai()->state() == AiDeliveryStates::active; }, "^state: error$",
         "^state: error$"},
        {"ai", "POST ai/services/ (activation)", "AiDeliveryController::activateAiService",
         "^/api/v5/ai/services/?$", "POST",
         [](Sweep &s) {
             // A new project each time, since activation cannot be undone here and a project with
             // the service active would not start as inactive.
             s.projectId = s.newProject();
             QVERIFY(s.openAiDelivery(s.projectId));
             QCOMPARE(ai()->state(), AiDeliveryStates::inactive);
         },
         [](Sweep &) {
             await(ai()->activateAiServiceTask());
             // The task may end while the state is still being read again, so the row waits until
             // it has settled.
             QVERIFY(Sweep::waitFor([] { return ai()->state() != AiDeliveryStates::loading; }));
         },
         aiLoading, aiState, [](Sweep &) { return ai()->state() == AiDeliveryStates::active; },
         "^dialog Error: Injected fault\\.; state: error$",
         "^dialog Error: Something went wrong\\.\\.; state: error$"},
        {"ai", "GET ai/services/<id>/summary/", "AiDeliveryController::refreshAiServiceSummary",
         "^/api/v5/ai/services/[^/]+/summary/?$", "GET",
         [](Sweep &s) {
             QVERIFY(s.openAiDelivery(s.seeded("wedding_project_id")));
             // The summary comes after the state has left loading. Waiting for it keeps that first
             // request from using up the fault meant for the refresh.
             QVERIFY(Sweep::waitFor([] { return ai()->summary().has_value(); }));
         },
         [](Sweep &) { await(ai()->refreshAiServiceSummaryTask()); }, aiLoading, nullptr,
         [](Sweep &) { return ai()->summary().has_value(); }, "", ""},
        {"ai", "GET ai/services/<id>/registrations/", "AiDeliveryController::fetchAiRegistrations",
         "^/api/v5/ai/services/[^/]+/registrations/?$", "GET",
         [](Sweep &s) { QVERIFY(s.openAiDelivery(s.seeded("wedding_project_id"))); },
         [](Sweep &) { await(ai()->fetchAiRegistrationsTask()); }, aiLoading,
         [](Sweep &) {
             // A failed load empties the list on the screen, so the user gets the message together
             // with no registrations, and the row's pattern asks for both.
             return ai()->registrations().isEmpty() ? QStringLiteral("state: no registrations")
                                                    : QString();
         },
         [](Sweep &) { return !ai()->registrations().isEmpty(); },
         "^snackbar: The registrations could not be loaded\\.; state: no registrations$",
         "^snackbar: The registrations could not be loaded\\.; state: no registrations$"},

        // --- business and team
        {"business", "GET business/me/", "BusinessController::refreshBusiness",
         "^/api/v5/business/me/?$", "GET", prepareBusiness,
         [](Sweep &) { await(find<BusinessController>()->refreshBusinessTask()); },
         [](Sweep &) { return find<BusinessController>()->isLoading(); }, nullptr,
         [](Sweep &) { return find<BusinessController>()->currentBusiness().has_value(); },
         "^snackbar: Injected fault\\.$", "^snackbar: Failed to load business$"},
        {"business", "PATCH business/update/ (details)", "BusinessDetailsController::saveBusiness",
         "^/api/v5/business/update/?$", "PATCH",
         [](Sweep &s) {
             prepareBusiness(s);
             // Edit mode and the new name are set once, before the fault. The repeat saves without
             // typing again, so the failure must not throw the user's input away.
             details()->toggleEditMode();
             s.wanted = s.unique(QStringLiteral("Lumen Studio "));
             details()->setName(s.wanted);
         },
         [](Sweep &) { await(details()->saveBusinessTask()); },
         [](Sweep &) { return details()->isLoading(); }, nullptr,
         [](Sweep &s) { return details()->businessName() == s.wanted; },
         "^notice Error: Injected fault\\.$", "^notice Error: Failed to update business details$"},
        {"business", "PATCH business/update/ (logo, form)", "BusinessDetailsController::updateLogo",
         "^/api/v5/business/update/?$", "PATCH",
         [](Sweep &s) {
             prepareBusiness(s);
             // Remembers the address before the upload; the logo counts as replaced once a
             // different, non-empty address is there.
             s.wanted = details()->logoUrl();
         },
         [](Sweep &s) { await(details()->updateLogoTask(s.jpeg())); }, nullptr, nullptr,
         [](Sweep &s) {
             return !details()->logoUrl().isEmpty() && details()->logoUrl() != s.wanted;
         },
         "^notice Error: Injected fault\\.$", "^notice Error: Failed to upload logo$"},
        {"business", "DELETE business/delete-logo/", "BusinessDetailsController::deleteLogo",
         "^/api/v5/business/delete-logo/?$", "DELETE",
         [](Sweep &s) {
             prepareBusiness(s);
             // The row before this one for another fault has deleted the logo, so a new one is
             // uploaded if none is left.
             if (details()->logoUrl().isEmpty())
                 await(details()->updateLogoTask(s.jpeg()));
             QVERIFY(!details()->logoUrl().isEmpty());
         },
         [](Sweep &) { await(details()->deleteLogoTask()); }, nullptr, nullptr,
         [](Sweep &) { return details()->logoUrl().isEmpty(); },
         "^notice Error: Injected fault\\.$", "^notice Error: Failed to delete logo$"},
        {"business", "DELETE business/delete-watermark/",
         "BusinessDetailsController::deleteWatermark", "^/api/v5/business/delete-watermark/?$",
         "DELETE",
         [](Sweep &s) {
             prepareBusiness(s);
             // As with the logo: each of these rows ends with no watermark, so the next one has to
             // provide its own.
             if (details()->watermarkUrl().isEmpty())
                 await(details()->updateWatermarkTask(s.jpeg()));
             QVERIFY(!details()->watermarkUrl().isEmpty());
         },
         [](Sweep &) { await(details()->deleteWatermarkTask()); }, nullptr, nullptr,
         [](Sweep &) { return details()->watermarkUrl().isEmpty(); },
         "^notice Error: Injected fault\\.$", "^notice Error: Failed to delete watermark$"},
        {"business", "GET business/<id>/members/", "TeamManagementController::refreshTeamData",
         "^/api/v5/business/[^/]+/members/?$", "GET", prepareTeam,
         [](Sweep &) { await(team()->refreshTeamDataTask()); }, teamLoading, membersState,
         [](Sweep &) {
             // A list alone proves little, as old members could still be shown. The error text
             // must be gone too.
             return team()->members()->rowCount() > 0 && team()->membersError().isEmpty();
         },
         "^snackbar: Failed to load team members; state: Failed to load team members$",
         "^snackbar: Failed to load team members; state: Failed to load team members$"},
        {"business", "GET business/<id>/invitations/", "TeamManagementController::refreshTeamData",
         "^/api/v5/business/[^/]+/invitations/?$", "GET", prepareTeam,
         [](Sweep &) { await(team()->refreshTeamDataTask()); }, teamLoading, invitationsState,
         [](Sweep &) {
             return team()->invitations()->rowCount() > 0 && team()->invitationsError().isEmpty();
         },
         "^snackbar: Failed to load invitations; state: Failed to load invitations$",
         "^snackbar: Failed to load invitations; state: Failed to load invitations$"},
        {"business", "POST business/<id>/invite/", "TeamManagementController::inviteMember",
         "^/api/v5/business/[^/]+/invite/?$", "POST",
         [](Sweep &s) {
             prepareTeam(s);
             // A new address for each row, so that no row invites somebody who already has an open
             // invitation.
             s.wanted = s.unique(QStringLiteral("guest")) + QStringLiteral("@pivra.test");
         },
         [](Sweep &s) {
             // Typed in again at each attempt, since the field is emptied after a successful
             // invitation, which is also what the row takes as the sign of success.
             team()->setInvitationEmail(s.wanted);
             await(team()->inviteMemberTask());
         },
         teamLoading, nullptr, [](Sweep &) { return team()->invitationEmail().isEmpty(); },
         "^notice Error: Failed to send invitation$", "^notice Error: Failed to send invitation$"},
        {"business", "POST business/<id>/update-member/<id>/",
         "TeamManagementController::updateMemberRole", "/update-member/[^/]+/?$", "POST",
         [](Sweep &s) {
             prepareTeam(s);
             // The seeded members are listed by the role they began with, so "member" names the
             // person here and not the present role.
             s.targetId = s.state.value("member_ids").toObject().value("member").toString();
             // Picks the role the person does not hold now, as read from the service. Over the
             // three rows it goes back and forth, so every repeat is a real change.
             s.wanted = s.memberRole(s.targetId) == u"viewer" ? QStringLiteral("member")
                                                              : QStringLiteral("viewer");
         },
         [](Sweep &s) { await(team()->updateMemberRole(s.targetId, s.wanted)); }, teamLoading,
         nullptr, [](Sweep &s) { return s.memberRole(s.targetId) == s.wanted; },
         "^notice Error: Failed to update member role$",
         "^notice Error: Failed to update member role$"},
        {"business", "POST business/<id>/remove-member/<id>/",
         "TeamManagementController::removeMember", "/remove-member/[^/]+/?$", "POST",
         [](Sweep &s) {
             prepareTeam(s);
             // Removal is final, so each of the three faults gets a person of its own. The one
             // under "member" goes last, after the role rows have finished with it.
             const char *role = s.fault == Fault::Refused    ? "manager"
                                : s.fault == Fault::TimedOut ? "viewer"
                                                             : "member";
             s.targetId =
                 s.state.value("member_ids").toObject().value(QLatin1String(role)).toString();
             // Makes sure the person is still in the team; otherwise the check for an empty role
             // would pass without any removal.
             QVERIFY(!s.memberRole(s.targetId).isEmpty());
         },
         [](Sweep &s) { await(team()->removeMember(s.targetId)); }, teamLoading, nullptr,
         [](Sweep &s) { return s.memberRole(s.targetId).isEmpty(); },
         "^notice Error: Failed to remove member$", "^notice Error: Failed to remove member$"},
        {"business", "POST business/<id>/cancel-invitation/<id>/",
         "TeamManagementController::cancelInvitation", "/cancel-invitation/[^/]+/?$", "POST",
         [](Sweep &s) {
             prepareTeam(s);
             // Invites directly at the service, so that the row has an open invitation of its own
             // to cancel and needs no help from the invite form.
             const auto invited = s.call(
                 "POST", QStringLiteral("business/%1/invite/").arg(s.seeded("business_id")),
                 {{"email", s.unique(QStringLiteral("cancel")) + QStringLiteral("@pivra.test")},
                  {"role", "member"}});
             s.targetId = Sweep::record(invited).value("id").toString();
             QCOMPARE(s.invitationStatus(s.targetId), QStringLiteral("pending"));
         },
         [](Sweep &s) { await(team()->cancelInvitation(s.targetId)); }, teamLoading, nullptr,
         [](Sweep &s) { return s.invitationStatus(s.targetId) == u"cancelled"; },
         "^notice Error: Failed to cancel invitation$",
         "^notice Error: Failed to cancel invitation$"},

        // --- billing
        {"billing", "GET billing/subscriptions/summary/",
         "SubscriptionController::loadSubscription", "^/api/v5/billing/subscriptions/summary/?$",
         "GET", prepareBilling,
         [](Sweep &) { await(find<SubscriptionController>()->loadSubscription()); },
         [](Sweep &) { return find<SubscriptionController>()->isLoading(); }, nullptr,
         [](Sweep &) { return find<SubscriptionController>()->hasSubscription(); },
         "^snackbar: Injected fault\\.$", "^snackbar: Failed to load subscription$"},
        {"billing", "GET billing/plans/", "PlanController::loadPlans", "^/api/v5/billing/plans/?$",
         "GET", prepareBilling, [](Sweep &) { await(find<PlanController>()->loadPlans()); },
         [](Sweep &) { return find<PlanController>()->isLoading(); }, nullptr,
         [](Sweep &) { return find<PlanController>()->plans()->rowCount() > 0; },
         "^snackbar: Injected fault\\.$", "^snackbar: Failed to load available plans$"},
        {"billing", "GET billing/transactions/", "TransactionController::refreshTransactions",
         "^/api/v5/billing/transactions/?$", "GET", prepareBilling,
         [](Sweep &) { await(transactions()->refreshTransactions()); },
         [](Sweep &) { return transactions()->isLoading(); },
         [](Sweep &) {
             // Tells a failed load from a user who simply has no transactions; the row wants this
             // mark along with the message.
             return transactions()->loadFailed() ? QStringLiteral("state: load failed") : QString();
         },
         [](Sweep &) { return transactions()->transactions()->rowCount() > 0; },
         "^snackbar: Injected fault\\.; state: load failed$",
         "^snackbar: Failed to load transactions; state: load failed$"},
        {"billing", "GET billing/transactions/<id>/",
         "TransactionController::viewTransactionDetails", "^/api/v5/billing/transactions/[^/]+/?$",
         "GET", prepareBilling,
         [](Sweep &s) {
             // The seeded transaction's id is used, since the details are requested for one known
             // record.
             await(transactions()->viewTransactionDetails(s.seeded("transaction_id")));
         },
         [](Sweep &) { return transactions()->isLoading(); }, nullptr,
         [](Sweep &) { return transactions()->selectedTransaction().has_value(); },
         "^snackbar: Injected fault\\.$", "^snackbar: Failed to load transaction details$"},
    };
    return list;
}

} // namespace

// Runs each endpoint with each fault through the same steps in sweep(): prepare, set the fault,
// act, judge the outcome, remove the fault, act again and check that it worked. The service, the
// sign-in and the registrations are shared by all rows, and cleanup() brings the program back to
// the empty start page between them.
class FaultSweepTest : public QObject
{
    Q_OBJECT

    Sweep s;

    // Collects what the user sees as plain text in s.shown, in the order it appears. Three sources
    // are joined here, each with its own prefix, which the patterns in the table begin with:
    // notice, snackbar and dialog.
    void observe()
    {
        Notifier *notifier = Sweep::notifier();
        connect(notifier, &Notifier::noticeChanged, this, [this, notifier] {
            // The signal also comes when a notice is taken away, and that must not be recorded as
            // a second one.
            if (notifier->noticeVisible())
                s.shown << QStringLiteral("notice %1: %2")
                               .arg(notifier->noticeTitle(), notifier->noticeMessage());
        });
        connect(notifier, &Notifier::snackbarChanged, this, [this, notifier] {
            if (notifier->snackbarVisible())
                s.shown << QStringLiteral("snackbar: ") + notifier->snackbarMessage();
        });
        connect(Sweep::navigator(), &Navigator::dialogOpened, this,
                [this](quint64, const QUrl &, const QVariantMap &properties, int) {
                    // Dialogs opened without a request object have no title and message to record
                    // and are passed over.
                    if (auto *request =
                            properties.value(QStringLiteral("request")).value<DialogRequest *>())
                        s.shown << QStringLiteral("dialog %1: %2")
                                       .arg(request->title(), request->message());
                });
    }

    // What the user is left with: the texts shown, then the controller's state.
    QString outcome(const Endpoint &e)
    {
        // The texts come first and the state last, joined by "; ". A row that shows nothing and
        // has no state gives an empty string, which sweep() requires where the table has an empty
        // pattern.
        QStringList parts = s.shown;
        if (e.state) {
            const QString state = e.state(s);
            if (!state.isEmpty())
                parts << state;
        }
        return parts.join(QStringLiteral("; "));
    }

    static void clearCache()
    {
        if (auto *cache = find<InMemoryCacheService>())
            cache->clearAll();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(s.dir.isValid());
        QVERIFY2(s.service.start(), qPrintable(s.service.errorText()));
        // Read before any row runs; the seeded ids in it serve the whole test.
        s.state = s.service.dev("GET", QStringLiteral("state")).json.object();
        s.password = s.service.demoPassword();

        AppSettings settings = AppSettings::defaults();
        settings.apiBaseUrl = s.service.baseUrl();
        settings.probeUrl = s.service.probeUrl();
        settings.gallerySiteUrl = s.service.gallerySiteUrl();
        settings.aiRegistrationUrl = s.service.aiRegistrationUrl();
        AppSettings::setCurrent(settings);

        auto &registry = ServiceRegistry::instance();
        // The client with short time-outs goes first: the program's bindings keep the one they
        // find.
        registry.put<ApiClient>(std::make_unique<ApiClient>(settings.apiBaseUrl, timeouts), {},
                                true);
        registry.put<Storage>(std::make_unique<Storage>(), {}, true);
        registry.put<InMemoryCacheService>(std::make_unique<InMemoryCacheService>(), {}, true);
        InitialBindings::dependencies();
        // Guards the order above. Had the bindings replaced the client, the delayed answers would
        // be measured against other time-outs and the time-out rows would mean nothing.
        QCOMPARE(ApiClient::to()->timeouts().receive, timeouts.receive);

        QList<RouteDefinition> routes = AppPages::routes();
        // A route with a name and no page, as a neutral place to return to between rows.
        routes.append({.name = QStringLiteral("/base")});
        Sweep::navigator()->setRoutes(routes);
        // A short pause between pages of the project list, as the home rows wait for the list to
        // be complete.
        ProjectController::setPagePause(20ms);
        GalleryUploadService::to()->setLinger(0ms);

        // Signs in at the service without the login screen, so that the other rows do not depend
        // on the row that tests it.
        const auto [access, refresh] = s.service.signIn();
        QVERIFY(!access.isEmpty());
        test::waitForTask(AuthController::to()->saveCredentials(access, refresh, Profile{}));
        Sweep::home();
        // Connected last, so the notices of the start itself are not collected.
        observe();
    }

    void cleanup()
    {
        // A failed check leaves sweep() before it removes the fault itself. It is removed here
        // first, so that going home and the next row's prepare do not meet it.
        s.service.dev("DELETE", QStringLiteral("faults"));
        Sweep::home();
        s.login.reset();
        s.projects.reset();
        s.check.reset();
        // A row that failed because the overlay stayed up would otherwise make the following rows
        // fail as well.
        Sweep::notifier()->dismissOverlay();
    }

    void cleanupTestCase()
    {
        // The screens are closed before the registry is emptied, as their controllers still use
        // the services in it.
        Sweep::home();
        ServiceRegistry::instance().clear();
    }

    void sweep_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("faultIndex");
        const QList<Endpoint> &list = endpoints();
        // Three rows for each endpoint, with names such as "auth POST user/login/, 500". The table
        // itself is not copied: a row carries the index and the fault as numbers.
        for (int i = 0; i < list.size(); ++i)
            for (Fault fault : {Fault::Refused, Fault::TimedOut, Fault::Dropped})
                QTest::addRow("%s %s, %s", list.at(i).group, list.at(i).endpoint,
                              qPrintable(faultName(fault)))
                    << i << int(fault);
    }

    void sweep()
    {
        QFETCH(int, index);
        QFETCH(int, faultIndex);
        const Fault fault = Fault(faultIndex);
        const Endpoint &e = endpoints().at(index);
        s.fault = fault;
        // Cleared before prepare as well, so the screen opens with data from the service and not
        // with what another row left in the cache.
        clearCache();
        if (e.prepare) {
            e.prepare(s);
            // A failed check inside a helper returns from that helper alone. Without this test the
            // row would go on with a screen that never opened.
            if (QTest::currentTestFailed())
                return;
        }

        // The failure.
        QCOMPARE(
            s.service
                .dev("POST", QStringLiteral("faults"),
                     faultRule(fault, QString::fromLatin1(e.path), QString::fromLatin1(e.method)))
                .status,
            201);
        // Prepare has just filled the cache with the very answers the faulty call is about to ask
        // for, so it is cleared a second time.
        clearCache();
        // Leaves out what was shown while the screen opened, so that the outcome holds the texts
        // of the failing call alone.
        s.shown.clear();
        e.act(s);
        if (QTest::currentTestFailed())
            return;
        // Taken while the fault is still set, so it describes the state right after the failure.
        // State helpers that ask the service use a GET, which their rows' rules do not cover.
        const QString failed = outcome(e);
        // Noted now and judged after the line below is printed, so that a row with a stuck flag
        // still appears in the table of outcomes.
        const bool busyAfterFailure = (e.busy && e.busy(s)) || Sweep::notifier()->overlayVisible();
        // One line per row for the table of outcomes.
        qInfo().noquote() << QStringLiteral("SWEEP|%1|%2|%3|%4|%5")
                                 .arg(QLatin1String(e.group), QLatin1String(e.endpoint),
                                      QLatin1String(e.driver), faultName(fault),
                                      failed.isEmpty() ? QStringLiteral("nothing shown") : failed);
        QVERIFY2(!busyAfterFailure, "a busy flag or the overlay is still up after the failure");
        const QString expected =
            QLatin1String(fault == Fault::Refused ? e.onRefusal : e.onNoAnswer);
        // An empty pattern would match any text, so it is handled apart: here it means that
        // nothing at all may have been shown.
        if (expected.isEmpty())
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
        else
            QVERIFY2(
                QRegularExpression(expected).match(failed).hasMatch(),
                qPrintable(QStringLiteral("shown: \"%1\", expected: %2").arg(failed, expected)));

        // The same call again, without the fault.
        s.service.dev("DELETE", QStringLiteral("faults"));
        // The failed call or the checks after it may have stored something; the repeat has to go
        // to the service.
        clearCache();
        s.shown.clear();
        // The same step without preparing again, just as a user would press the button once more
        // on the screen the failure left behind.
        e.act(s);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(!(e.busy && e.busy(s)) && !Sweep::notifier()->overlayVisible(),
                 "still busy after the repeat");
        // Read before the check below, so that its message can say what the user saw if the repeat
        // did not work.
        const QString repeated = outcome(e);
        QVERIFY2(e.done(s),
                 qPrintable(QStringLiteral("the repeat did not work; shown: ") + repeated));
        // An outcome that was a recovery, not a failure, may well be shown again.
        if (!expected.isEmpty() && expected != QLatin1String(waitedAndSent))
            QVERIFY2(!QRegularExpression(expected).match(repeated).hasMatch(),
                     qPrintable(QStringLiteral("the repeat failed again: ") + repeated));
    }
};

// Supplies the main function and the application object, whose event loop the network replies and
// the waits run on.
QTEST_MAIN(FaultSweepTest)
#include "FaultSweepTest.moc"
