// The project list, the workspace and the form against the stand-in service, with the
// program's route table and registrations (no screens are drawn).

#include "ProjectServiceFixture.h"
#include "app/kit/Utils.h"
#include "app/projects/ManageProjectController.h"
#include "app/projects/ProjectController.h"
#include "app/projects/ProjectFormController.h"
#include "data/projects/ProjectRepository.h"
#include "support/ApiRequestLog.h"
#include "support/TaskWait.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace pivra;
using namespace pivra::test;
using namespace std::chrono_literals;

namespace {

QStringList stack()
{
    return Navigator::instance()->routeNames();
}

Notifier *notifier()
{
    return Notifier::instance();
}

// The offsets of the logged requests to a path, in order.
QList<int> offsets(const ApiRequestLog &requests, const QString &path)
{
    QList<int> out;
    // Behind the four characters "Url:", which mid(4) cuts off, a log line holds the address. One
    // with "?offset=18&limit=9" gives 18, and one without an offset gives 0, because toInt turns
    // an empty text into 0.
    for (const QString &line : requests.linesStartingWith(QStringLiteral("Url:") + path))
        out << QUrlQuery(QUrl(line.mid(4)).query()).queryItemValue(QStringLiteral("offset")).toInt();
    return out;
}

} // namespace

// The members outlive a slot. A dialog pointer can still hold an object from an earlier step, so
// the tests tell a new dialog from an old one by its title, its text, its answered state or a
// counter.
class ProjectControllersTest : public QObject
{
    Q_OBJECT

    ProjectServiceFixture fixture;
    ApiRequestLog requests;
    QTemporaryDir dir;
    // The content of the dialog routes opened last.
    QPointer<DialogRequest> lastDialog;
    // Only watched, not owned: a QPointer becomes null by itself when the dialog's controller is
    // deleted.
    QPointer<TextInputDialogController> lastTextDialog;
    QPointer<FilePickRequest> lastFilePick;
    // Tells a new chooser from the one before it, which the pointer alone could not do when two
    // are opened in a row.
    int filePicks = 0;

    ProjectController *list() { return ServiceRegistry::instance().find<ProjectController>(); }
    ManageProjectController *workspace() { return ServiceRegistry::instance().find<ManageProjectController>(); }

    // Opens the workspace of a project taken from the service, and waits for its folders.
    ManageProjectController *openWorkspace(const QJsonObject &record)
    {
        ManageProjectController::openProject(Project::fromJson(record));
        // Looked up after openProject, because opening the route is what registers the workspace.
        ManageProjectController *controller = workspace();
        // Both conditions are needed. The statuses come with a request of their own, so the
        // folders can be complete while the statuses, which some tests search by name, are still
        // missing. After qWaitFor's default of five seconds the caller gets null and has to check
        // for it.
        if (!QTest::qWaitFor([controller] { return !controller->isLoading() && !controller->eventStatuses().isEmpty(); }))
            return nullptr;
        return controller;
    }

    QString writeJpeg(const QString &name)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor(200, 120, 40));
        const QString path = dir.filePath(name);
        // An empty path tells the caller that the image could not be written.
        return image.save(path, "JPEG") ? path : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Logging starts before the client is registered, so that the log also covers the client's
        // first requests.
        requests.start();
        QVERIFY(fixture.start());
        fixture.registerClient();
        ProjectController::setPagePause(20ms);
        // Connected once, before any test opens a dialog. A dialog announced before the connection
        // would leave the pointers unset and the tests waiting for it.
        connect(Navigator::instance(), &Navigator::dialogOpened, this,
                [this](quint64, const QUrl &, const QVariantMap &properties, int) {
                    // "request" can hold a DialogRequest or a FilePickRequest. value<T *>() gives
                    // null when the stored object is not of the asked type, so trying both sets
                    // only the pointer that fits.
                    if (auto *request = properties.value("request").value<DialogRequest *>())
                        lastDialog = request;
                    if (auto *text = properties.value("controller").value<TextInputDialogController *>())
                        lastTextDialog = text;
                    if (auto *pick = properties.value("request").value<FilePickRequest *>()) {
                        lastFilePick = pick;
                        ++filePicks;
                    }
                });
    }

    void init()
    {
        requests.clear();
        // The pause belongs to the class, not to one controller. A paging test raises it to an
        // hour, and without this line the slots after it would wait that long for their second
        // page.
        ProjectController::setPagePause(20ms);
        // A slot relies on the base page being the only route, since many of them compare the
        // whole stack. When a check in init fails, Qt Test does not run the slot.
        QCOMPARE(stack(), QStringList{"/base"});
    }

    void cleanup()
    {
        fixture.clearFaults();
        // Back to the base page; it stays, with the list controller linked to it.
        while (Navigator::instance()->back()) {}
        // A slot that stopped halfway can leave the overlay up, and the next slot's overlay checks
        // would then fail for no reason of their own.
        notifier()->dismissOverlay();
    }

    void cleanupTestCase()
    {
        Navigator::instance()->offAllNamed(QStringLiteral("/base"));
        ServiceRegistry::instance().clear();
    }

    // Runs first: the service still holds exactly its 20 demo projects.
    void theListLoadsNineAtATimeUntilAnEmptyPage()
    {
        // Registered while the base page is the only route, which ties the list to that page. It
        // therefore survives the workspaces and forms that later slots open and close, and list()
        // keeps finding it.
        auto *controller = ServiceRegistry::instance().put<ProjectController>(
            std::make_unique<ProjectController>(ProjectRepository::to()));
        // The home screen asks again right after creation: nothing more is sent.
        controller->refreshProjects();
        controller->refreshProjects();
        QTRY_VERIFY_WITH_TIMEOUT(!controller->isLoading() && controller->projects().size() == 20, 10000);
        // A surplus page would be asked for only after the page pause of 20 ms, so the log is read
        // a little later than the last project arrives.
        QTest::qWait(100);
        // The offset grows by the number of projects received, not by the limit: 9 and 9 make 18,
        // the third page brings the last 2 and makes 20, and the empty page at 20 ends the paging.
        QCOMPARE(offsets(requests, "events/?"), QList<int>({0, 9, 18, 20}));
        QVERIFY(requests.linesStartingWith("Url:events/?").first().contains("limit=9"));
        QCOMPARE(controller->paging().count, 20);
        QCOMPARE(controller->paging().offset, 20);

        // Paging ended: asking again sends one more request from where it stopped.
        requests.clear();
        controller->refreshProjects();
        QTRY_VERIFY(!controller->isLoading());
        QCOMPARE(offsets(requests, "events/?"), QList<int>({20}));
    }

    void aPageWithoutAnAnswerEndsThePaging()
    {
        // One request uses up two drops because Qt repeats it. The other two are there for a
        // second request, which must not come.
        QVERIFY(fixture.fault({{"path", "/api/v5/events/?$"}, {"drop", true}, {"count", 4}}));
        // A list of its own that starts empty. The registered one already holds the demo projects,
        // so isEmpty would say nothing about this load.
        ProjectController controller(ProjectRepository::to());
        waitForTask(controller.loadPages());
        QVERIFY(!controller.isLoading());
        QVERIFY(controller.isEmpty());
        // One line although the request was dropped and repeated: the log counts what the program
        // asks for, not Qt's repeat.
        QCOMPARE(requests.linesStartingWith("Url:events/?").size(), 1);
    }

    void aRouteWithoutAProjectSaysSoAndGoesBack()
    {
        Navigator::instance()->toNamed(QStringLiteral("/project"));
        QTRY_VERIFY(lastDialog);
        QCOMPARE(lastDialog->title(), QStringLiteral("Sorry!"));
        QCOMPARE(lastDialog->message(), QStringLiteral("Project you are looking for not found"));
        // The workspace controller exists behind the dialog even without a project, so it can be
        // asked. It must not be left in its loading state.
        QVERIFY(!workspace()->hasProject());
        QVERIFY(!workspace()->isLoading());
        // No folders are asked for (the statuses are, as on every entry).
        for (const QString &line : requests.lines())
            QVERIFY2(!line.contains(QStringLiteral("/galleries/")), qPrintable(line));
        // Accepting takes away the dialog and also the empty workspace under it.
        lastDialog->choosePositive();
        QTRY_COMPARE(stack(), QStringList{"/base"});
    }

    void foldersLoadThirtyAtATimeAndSortByKind()
    {
        const QString projectId = fixture.createProject(QStringLiteral("Many folders")).value("id").toString();
        // i % 3 + 1 deals out the kinds 1, 2, 3 in turn. As 65 is 3 * 21 + 2, kinds 1 and 2 get 22
        // folders and kind 3 gets 21, which are the sizes checked below.
        for (int i = 0; i < 65; ++i)
            QVERIFY(!fixture.createFolder(projectId, QStringLiteral("F%1").arg(i), i % 3 + 1).isEmpty());
        const auto record = ProjectServiceFixture::record(fixture.call("GET", "events/" + projectId + "/"));
        requests.clear();
        ManageProjectController *controller = openWorkspace(record);
        QVERIFY(controller);
        // The pages bring 30, 30 and 5 folders. Unlike the project list, the workspace does not
        // ask for an empty page at 65 to find the end.
        QCOMPARE(offsets(requests, "events/" + projectId + "/galleries/"), QList<int>({0, 30, 60}));
        QCOMPARE(controller->project()->galleries.size(), 65);
        QCOMPARE(controller->galleriesOf(GalleryTypes::digitalGallery).size(), 22);
        QCOMPARE(controller->galleriesOf(GalleryTypes::photoSelectionGallery).size(), 22);
        QCOMPARE(controller->aiFolders().size(), 21);
        // Sorting by kind keeps the order of arrival: F0 was created first and is of kind 1.
        QCOMPARE(controller->digitalFolders().first().toMap().value("name").toString(), QStringLiteral("F0"));
        Navigator::instance()->back();

        // A project without folders needs one request.
        const QJsonObject empty = fixture.createProject(QStringLiteral("No folders"));
        requests.clear();
        // Going back removed the first workspace and its controller, so the old pointer is
        // replaced here and must not be used in between.
        controller = openWorkspace(empty);
        QVERIFY(controller);
        QCOMPARE(requests.linesStartingWith("Url:events/" + empty.value("id").toString() + "/galleries/").size(), 1);
        QVERIFY(controller->digitalFolders().isEmpty());
    }

    void folderLoadingThatFailsStopsQuietly()
    {
        const QString projectId = fixture.createProject(QStringLiteral("Broken folders")).value("id").toString();
        fixture.createFolder(projectId, QStringLiteral("Kept?"), 1);
        // The pattern is tied to the end of the path, so it hits the folder list but not the
        // project itself, which the next line still has to fetch.
        QVERIFY(fixture.fault({{"path", "galleries/$"}, {"status", 500}}));
        const auto record = ProjectServiceFixture::record(fixture.call("GET", "events/" + projectId + "/"));
        // An earlier slot's dialog may still be around, so "no dialog" can only be shown by the
        // pointer staying the same, not by its being null.
        const QPointer<DialogRequest> dialogBefore = lastDialog;
        ManageProjectController *controller = openWorkspace(record);
        QVERIFY(controller);
        QVERIFY(controller->project()->galleries.isEmpty());
        QVERIFY(lastDialog == dialogBefore); // nothing was said
    }

    void theWorkspaceChangesTitleStatusAndKeepsItsFolders()
    {
        const QJsonObject record = fixture.createProject(QStringLiteral("Before"));
        const QString projectId = record.value("id").toString();
        fixture.createFolder(projectId, QStringLiteral("Ceremony"), 1);
        fixture.createFolder(projectId, QStringLiteral("Picks"), 2);
        // The list holds the project too, to see it replaced there.
        list()->addProject(Project::fromJson(record));

        ManageProjectController *controller = openWorkspace(record);
        QVERIFY(controller);
        QSignalSpy overlay(notifier(), &Notifier::overlayChanged);
        waitForTask(controller->updateProjectTitle(QStringLiteral("After")));
        QCOMPARE(controller->project()->title, QStringLiteral("After"));
        QVERIFY(!notifier()->overlayVisible());
        // Two changes are the least for an overlay that came and went. The check above sees only
        // the end state and would also pass if the overlay had not been shown at all.
        QVERIFY(overlay.count() >= 2);
        // addProject put the project at the front of the list, so first() is its card. It must
        // show the new title without the list being loaded again.
        QCOMPARE(list()->projects().first().title, QStringLiteral("After"));
        // The folders loaded for the project are still there after the record was replaced.
        QCOMPARE(controller->digitalFolders().size(), 1);
        QCOMPARE(controller->photoSelectionFolders().size(), 1);

        // A status row: closing the sheet, then sending only a different status.
        const int completed = [controller] {
            for (int i = 0; i < controller->eventStatuses().size(); ++i)
                if (controller->eventStatuses()[i].name == QStringLiteral("completed"))
                    return i;
            return -1;
        }();
        QVERIFY(completed >= 0);
        controller->openStatusSheet();
        QCOMPARE(stack().last(), QStringLiteral("/project/status"));
        // The sheet closes within this call, which is why the stack is compared without waiting.
        // The new status shows only when the service has answered, so that check polls.
        controller->chooseStatus(completed);
        QCOMPARE(stack().last(), QStringLiteral("/project"));
        QTRY_COMPARE(controller->project()->statusName, QStringLiteral("completed"));
        QCOMPARE(controller->currentStatusIndex(), completed);
        QTRY_VERIFY(!notifier()->overlayVisible());
        requests.clear();
        controller->chooseStatus(completed);
        // A request that must not come cannot be waited for, so it gets 200 ms to turn up in the
        // log. The log was cleared just before, which leaves out the request of the first choice.
        QTest::qWait(200);
        QVERIFY(requests.linesStartingWith("Url:events/" + projectId).isEmpty());
        QCOMPARE(controller->photoSelectionFolders().size(), 1);

        // The share links are built from the project's id.
        const QString site = fixture.service.gallerySiteUrl().toString();
        QCOMPARE(controller->getDigitalGalleryShareUrl(), site + "gallery/" + projectId + "/");
        QCOMPARE(controller->getPhotoSelectionShareUrl(), site + "selection/" + projectId + "/");

        // AI delivery opens its own screen and leaves the selection alone.
        controller->onNavItemSelected(2);
        // 2 was chosen first so that the selection has a value set by this test. Asking for 3
        // opens a route instead and must leave that 2 in place.
        controller->onNavItemSelected(3);
        QCOMPARE(controller->selectedNavIndex(), 2);
        QCOMPARE(stack().last(), QStringLiteral("/ai-delivery"));
    }

    void aRefusedChangeShowsSorryWithTheServicesMessage()
    {
        ManageProjectController *controller = openWorkspace(fixture.createProject(QStringLiteral("Refusals")));
        QVERIFY(controller);
        // Limited to PATCH, so that reading the same project with GET goes on working while the
        // change is refused.
        QVERIFY(fixture.fault({{"path", "/events/[^/]+/$"}, {"method", "PATCH"}, {"status", 400},
                               {"body", QJsonObject{{"result", false}, {"message", "Title is taken"}}}}));
        waitForTask(controller->updateProjectTitle(QStringLiteral("Clash")));
        QVERIFY(lastDialog);
        QCOMPARE(lastDialog->title(), QStringLiteral("Sorry"));
        QCOMPARE(lastDialog->message(), QStringLiteral("Title is taken"));
        QCOMPARE(lastDialog->positiveButtonText(), QStringLiteral("Ok"));
        QVERIFY(!lastDialog->showsNegativeButton());
        QCOMPARE(controller->project()->title, QStringLiteral("Refusals"));
        // The dialog is a route of its own. Left unanswered it would stay on top of the stack, and
        // the later check for "/project" would fail.
        lastDialog->choosePositive();

        // An answer without a message.
        QVERIFY(fixture.fault({{"path", "/events/[^/]+/$"}, {"method", "PATCH"}, {"status", 200},
                               {"body", QJsonObject{{"result", false}}}}));
        EventStatus status;
        status.id = 3;
        // The answer has HTTP status 200 but "result" false, and that counts as a refusal too. As
        // it carries no message, the dialog shows the general text.
        waitForTask(controller->updateProjectStatus(status));
        QCOMPARE(lastDialog->message(), QStringLiteral("Something went wrong.."));
        lastDialog->choosePositive();

        // No answer at all: the overlay goes, nothing else happens.
        QVERIFY(fixture.fault({{"path", "/events/[^/]+/$"}, {"method", "PATCH"}, {"drop", true}, {"count", 2}}));
        // The earlier dialogs have been answered by now, so an unchanged pointer shows that the
        // lost request opened no new one.
        const QPointer<DialogRequest> before = lastDialog;
        waitForTask(controller->updateProjectTitle(QStringLiteral("Lost")));
        QVERIFY(lastDialog == before);
        QVERIFY(!notifier()->overlayVisible());
        QCOMPARE(stack().last(), QStringLiteral("/project"));
        QCOMPARE(controller->project()->title, QStringLiteral("Refusals"));
    }

    void aCoverImageIsChosenShownAndRemoved()
    {
        ManageProjectController *controller = openWorkspace(fixture.createProject(QStringLiteral("Cover")));
        QVERIFY(controller);
        QVERIFY(controller->projectDisplay().value("coverImage").toString().isEmpty());
        const QString jpeg = writeJpeg(QStringLiteral("banner.jpg"));
        QVERIFY(!jpeg.isEmpty());

        // Through the image chooser.
        int picks = filePicks;
        controller->pickCoverImage();
        QTRY_COMPARE(filePicks, picks + 1);
        // Accepting only starts the upload and hands back no task, so the cover and the end of the
        // overlay are polled.
        lastFilePick->accept({QUrl::fromLocalFile(jpeg)});
        QTRY_VERIFY(controller->project()->coverImage.has_value());
        QTRY_VERIFY(!notifier()->overlayVisible());
        const QString cover = *controller->project()->coverImage;
        QVERIFY(cover.startsWith(fixture.service.rootUrl().toString() + "media/"));
        QCOMPARE(fixture.service.request("GET", QUrl(cover)).status, 200);

        // A cancelled chooser changes nothing.
        picks = filePicks;
        controller->pickCoverImage();
        QTRY_COMPARE(filePicks, picks + 1);
        lastFilePick->reject();
        QTest::qWait(100);
        // `cover` was copied before the chooser opened, so this notices a cover that was replaced
        // as well as one that was removed.
        QCOMPARE(controller->project()->coverImage, cover);

        waitForTask(controller->removeCoverImageTask());
        QVERIFY(!controller->project()->coverImage);
        QVERIFY(!notifier()->overlayVisible());
    }

    void coverFailuresShowTheirNotices()
    {
        ManageProjectController *controller = openWorkspace(fixture.createProject(QStringLiteral("Cover failures")));
        QVERIFY(controller);
        QVERIFY(fixture.fault({{"path", "/events/[^/]+/$"}, {"method", "PATCH"}, {"status", 413}}));
        waitForTask(controller->uploadCoverImage(writeJpeg(QStringLiteral("big.jpg"))));
        QCOMPARE(notifier()->snackbarMessage(), QStringLiteral("Failed to upload cover image"));
        QVERIFY(!notifier()->overlayVisible());

        notifier()->closeSnackbar();
        // No file of this name was written. An image that cannot be read has to end in the same
        // notice as an upload that the service refuses.
        waitForTask(controller->uploadCoverImage(dir.filePath(QStringLiteral("missing.jpg"))));
        QCOMPARE(notifier()->snackbarMessage(), QStringLiteral("Failed to upload cover image"));

        QVERIFY(fixture.fault({{"path", "remove-cover-image"}, {"status", 500}}));
        waitForTask(controller->removeCoverImageTask());
        QCOMPARE(notifier()->snackbarMessage(), QStringLiteral("Failed to remove cover image"));

        // Closed first because this part expects no snackbar, and the one from the refused removal
        // would still be showing.
        notifier()->closeSnackbar();
        QVERIFY(fixture.fault({{"path", "remove-cover-image"}, {"drop", true}, {"count", 2}}));
        waitForTask(controller->removeCoverImageTask());
        // Unlike the refused removal above, an unanswered one is silent: the overlay goes and no
        // snackbar follows.
        QVERIFY(!notifier()->overlayVisible());
        QVERIFY(!notifier()->snackbarVisible());
    }

    void foldersOfEachKindAreAddedRenamedAndDeleted()
    {
        ManageProjectController *controller = openWorkspace(fixture.createProject(QStringLiteral("Folders")));
        QVERIFY(controller);
        const QString projectId = *controller->project()->id;
        // Every kind goes through the same dialog; the number passed to addFolder alone decides
        // which of the three folder lists grows.
        for (int kind : {1, 2, 3}) {
            controller->addFolder(kind);
            QTRY_VERIFY(lastTextDialog);
            QCOMPARE(lastTextDialog->title(), QStringLiteral("Add New Folder"));
            lastTextDialog->setText(QStringLiteral("Kind %1").arg(kind));
            QVERIFY(lastTextDialog->submit());
            // submit closes the input and starts the request. The folder joins its list only when
            // the service has answered.
            QTRY_COMPARE(controller->galleriesOf(galleryTypeFromNumber(kind)).size(), 1);
            QTRY_VERIFY(!notifier()->overlayVisible());
        }
        // Sent with the type as text, stored by the service under that kind.
        const auto page = fixture.call("GET", "events/" + projectId + "/galleries/").json.object();
        QCOMPARE(page.value("count").toInt(), 3);
        // The names were built from the kinds, so a folder stored under a wrong kind shows up here
        // as, say, "Kind 2" with type 3.
        for (const QJsonValue &g : page.value("results").toArray())
            QCOMPARE(g["name"].toString(), QStringLiteral("Kind %1").arg(g["type"].toInt()));

        const QString selectionId = controller->photoSelectionFolders().first().toMap().value("id").toString();
        controller->renameFolderDialog(selectionId);
        // The dialog of the last added folder may still be alive, but its text is "Kind 3".
        // Waiting for "Kind 2" picks out the rename dialog, which opens with the folder's present
        // name.
        QTRY_VERIFY(lastTextDialog && lastTextDialog->text() == QStringLiteral("Kind 2"));
        QCOMPARE(lastTextDialog->title(), QStringLiteral("Rename File"));
        lastTextDialog->setText(QStringLiteral("Client picks"));
        lastTextDialog->submit();
        QTRY_COMPARE(controller->photoSelectionFolders().first().toMap().value("name").toString(),
                     QStringLiteral("Client picks"));
        QCOMPARE(controller->project()->galleries.size(), 3);
        QCOMPARE(ProjectServiceFixture::record(fixture.call("GET", "events/galleries/" + selectionId + "/"))
                     .value("name").toString(),
                 QStringLiteral("Client picks"));

        // Opening a folder hands it to the gallery screen with its page's kind.
        controller->openGallery(selectionId, 2);
        QCOMPARE(stack().last(), QStringLiteral("/project/manage-gallery"));
        // The kind travels as text among the route's parameters, while the folder itself goes
        // along as the route's argument.
        QCOMPARE(Navigator::instance()->top()->parameters.value("type").toString(), QStringLiteral("2"));
        QCOMPARE(Navigator::instance()->top()->argument.value<Gallery>().id, selectionId);
        Navigator::instance()->back();

        // Delete: asked first; the folder goes once the service deleted it.
        const QString aiId = controller->aiFolders().first().toMap().value("id").toString();
        controller->deleteFolder(aiId);
        QTRY_VERIFY(lastDialog && lastDialog->title() == QStringLiteral("Are you sure?"));
        QCOMPARE(lastDialog->message(), QStringLiteral("Are you sure you want to delete this gallery?"));
        lastDialog->chooseNegative();
        QCOMPARE(controller->aiFolders().size(), 1);
        controller->deleteFolder(aiId);
        // The second question has the same title as the one just declined, so the answered state
        // tells them apart.
        QTRY_VERIFY(lastDialog && !lastDialog->isAnswered());
        lastDialog->choosePositive();
        QTRY_VERIFY(controller->aiFolders().isEmpty());
        QTRY_COMPARE(fixture.call("GET", "events/galleries/" + aiId + "/").status, 404);
        QCOMPARE(controller->project()->galleries.size(), 2);
    }

    void aFolderStaysUntilTheServiceDeletedIt()
    {
        const QString projectId = fixture.createProject(QStringLiteral("Folder deletes")).value("id").toString();
        const QString folderId = fixture.createFolder(projectId, QStringLiteral("Haldi"), 1);
        ManageProjectController *controller =
            openWorkspace(ProjectServiceFixture::record(fixture.call("GET", "events/" + projectId + "/")));
        QVERIFY(controller);
        const QString folderPath = "/galleries/" + folderId + "/?$";
        // Opens the question and accepts it, then returns while the delete request is still on its
        // way. The last part of this test needs that, because it looks at the list before the
        // answer has come.
        auto confirmDelete = [&] {
            controller->deleteFolder(folderId);
            QTRY_VERIFY(lastDialog && lastDialog->title() == QStringLiteral("Are you sure?") && !lastDialog->isAnswered());
            lastDialog->choosePositive();
        };

        // Refused with a message, or not answered at all: the folder stays and the user is told.
        const struct
        {
            // The part of the fault rule that differs between the cases; the loop adds the path
            // and the method.
            QJsonObject fault;
            // The dialog text expected for the fault: the service's own message, or the general
            // one when no answer came to carry any.
            QString message;
        } failures[] = {
            {QJsonObject{{"status", 409},
                         {"body", QJsonObject{{"result", false}, {"message", "The folder is being shared."}}}},
             QStringLiteral("The folder is being shared.")},
            {QJsonObject{{"drop", true}, {"count", 2}}, QStringLiteral("Something went wrong..")},
        };
        for (const auto &failure : failures) {
            QJsonObject rule = failure.fault;
            rule.insert("path", folderPath);
            rule.insert("method", "DELETE");
            QVERIFY(fixture.fault(rule));
            confirmDelete();
            // The question that was just accepted has another title, so waiting for "Sorry" cannot
            // be satisfied by the old dialog.
            QTRY_VERIFY(lastDialog && lastDialog->title() == QStringLiteral("Sorry"));
            QCOMPARE(lastDialog->message(), failure.message);
            QCOMPARE(controller->digitalFolders().size(), 1);
            QVERIFY(!notifier()->overlayVisible());
            lastDialog->choosePositive();
        }
        // Asked of the service directly, so the folder is shown to exist there and not only in the
        // controller's list.
        QCOMPARE(fixture.call("GET", "events/galleries/" + folderId + "/").status, 200);

        // Accepted: shown until the answer came, behind the overlay.
        confirmDelete();
        // Not polled on purpose: this has to hold before the event loop delivers the answer. A
        // list that dropped the folder ahead of the service would fail here.
        QCOMPARE(controller->digitalFolders().size(), 1);
        QCOMPARE(notifier()->overlayStatus(), QStringLiteral("Deleting folder.."));
        QTRY_VERIFY(controller->digitalFolders().isEmpty());
        QVERIFY(!notifier()->overlayVisible());
        QCOMPARE(fixture.call("GET", "events/galleries/" + folderId + "/").status, 404);
    }

    // Created or deleted here while the list is still paging: every project of the service
    // shows exactly once, in the service's order. Done between two pages and while a page is on
    // its way (the stand-in then serves that page after the change).
    void aProjectChangedWhilePagingShowsOnceAndSkipsNone_data()
    {
        // Two flags make the four rows below: what is changed, and whether a page is being fetched
        // at that moment.
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("whilePageOnItsWay");
        QTest::newRow("created between pages") << true << false;
        QTest::newRow("deleted between pages") << false << false;
        QTest::newRow("created while a page is on its way") << true << true;
        QTest::newRow("deleted while a page is on its way") << false << true;
    }

    void aProjectChangedWhilePagingShowsOnceAndSkipsNone()
    {
        QFETCH(bool, create);
        QFETCH(bool, whilePageOnItsWay);
        // Longer than the test: every refreshProjects then asks for exactly one page.
        ProjectController::setPagePause(std::chrono::hours(1));
        // Created before the list loads. The service lists the newest project first, so this one
        // lands on the first page, where the delete rows need a project that is already shown.
        const QJsonObject newest = fixture.createProject(QStringLiteral("Newest"));
        ProjectController controller(ProjectRepository::to());
        // The count is compared right after the call, so refreshProjects has to send its request
        // before it returns. Asking during a load sends nothing and would fail here, which is why
        // the callers wait for isLoading to end first.
        auto nextPage = [&] {
            const int sent = requests.countStartingWith(QStringLiteral("Url:events/?"));
            controller.refreshProjects();
            QCOMPARE(requests.countStartingWith(QStringLiteral("Url:events/?")), sent + 1);
        };
        nextPage();
        QTRY_VERIFY(!controller.isLoading());
        QCOMPARE(controller.projects().size(), 9);
        QCOMPARE(controller.projects().first().id, newest.value("id").toString());

        // Changes the service first and tells the list afterwards. With 9 projects loaded, a new
        // one at the front moves the ninth to offset 9, where it would be delivered twice; a
        // deleted one moves the tenth to offset 8, where a request for offset 9 would miss it.
        auto change = [&] {
            if (create) {
                controller.addProject(Project::fromJson(fixture.createProject(QStringLiteral("Created meanwhile"))));
            } else {
                QCOMPARE(fixture.call("DELETE", "events/" + newest.value("id").toString() + "/").status, 200);
                controller.refreshProjectInListOnDelete(Project::fromJson(newest));
            }
        };
        if (whilePageOnItsWay) {
            // 1.5 s leaves time for change() to finish first. The page was asked for with the
            // offset from before the change but is cut from the changed list, which the controller
            // has to make up for.
            QVERIFY(fixture.fault({{"path", "/api/v5/events/?$"}, {"method", "GET"}, {"delay_ms", 1500}}));
            nextPage();
            change();
        } else {
            change();
            nextPage();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isLoading(), 10000);
        // The rest, until a page brings nothing.
        for (qint64 before = -1; before != controller.paging().offset;) {
            // An empty page does not move the offset, and that ends the loop. Starting from -1,
            // which is no valid offset, makes it ask at least once.
            before = controller.paging().offset;
            nextPage();
            QTRY_VERIFY(!controller.isLoading());
        }

        QStringList shown;
        for (const Project &project : controller.projects())
            shown << project.id.value_or(QString());
        QStringList onService;
        // Read in one request and past the controller under test, so paging cannot affect the
        // expected order.
        const auto all = fixture.service
                             .request("GET", fixture.api("events/", QUrlQuery{{"offset", "0"}, {"limit", "100"}}), {},
                                      fixture.tokens.access.toUtf8())
                             .json.object();
        // With fewer projects than the limit of 100, this single answer is complete. Otherwise the
        // comparison below would set the list against a part of the projects.
        QVERIFY(all.value("count").toInt() < 100);
        for (const QJsonValue &project : all.value("results").toArray())
            onService << project["id"].toString();
        // Comparing the ids in order catches a double, a missing and a misplaced project in one
        // step.
        QCOMPARE(shown, onService);
    }

    void aRefusedFolderShowsSorry()
    {
        ManageProjectController *controller = openWorkspace(fixture.createProject(QStringLiteral("Refused folder")));
        QVERIFY(controller);
        // The method matters here, because the same path serves the folder list by GET.
        QVERIFY(fixture.fault({{"path", "galleries/$"}, {"method", "POST"}, {"status", 400},
                               {"body", QJsonObject{{"message", "Folder limit reached"}}}}));
        waitForTask(controller->createFolder(GalleryTypes::digitalGallery, QStringLiteral("One more")));
        QCOMPARE(lastDialog->message(), QStringLiteral("Folder limit reached"));
        QVERIFY(controller->digitalFolders().isEmpty());
        QVERIFY(!notifier()->overlayVisible());
    }

    void aProjectIsCreatedEditedAndDeletedThroughTheForm()
    {
        Navigator::instance()->toNamed(QStringLiteral("/project/create"));
        auto *form = ServiceRegistry::instance().find<ProjectFormController>();
        QVERIFY(!form->isEditMode());
        // The form is in the registry as soon as the route is open, but its types and statuses are
        // fetched from the service and come later. Rows can be chosen only after that.
        QTRY_VERIFY(!form->eventTypes().isEmpty() && !form->eventStatuses().isEmpty());
        // Looked up by name, since selectEventType takes a row. -1 means that the service did not
        // offer the type.
        const int wedding = [form] {
            for (int i = 0; i < form->eventTypes().size(); ++i)
                if (form->eventTypes()[i].eventTypeName == QStringLiteral("Wedding"))
                    return i;
            return -1;
        }();
        form->selectEventType(wedding);
        // The chosen type decides which names the form asks for, and a wedding asks for two.
        // Without selecting a type first there would be no fields to fill in below.
        QCOMPARE(form->nameInputs().size(), 2);
        for (const QVariant &input : form->nameInputs()) {
            const QString field = input.toMap().value("fieldName").toString();
            form->updateNameField(field, field == QStringLiteral("bride_name") ? "Meera" : "Arjun");
        }
        form->selectEventStatus(0);
        // Reckoned from today, so that the date lies in the future whenever the test runs.
        const QDate day = QDate::currentDate().addDays(30);
        QVERIFY(form->datePicker()->confirm(day.year(), day.month(), day.day()));
        form->updateVenue(QStringLiteral("Taj Falaknuma"));
        form->updateVenueAddress(QStringLiteral("Engine Bowli, Hyderabad"));

        // True means that the form was accepted and the save has begun, not that it is done.
        // Loading state and overlay are therefore checked before anything waits.
        QVERIFY(form->submitForm());
        QVERIFY(form->isLoading());
        QCOMPARE(notifier()->overlayStatus(), QStringLiteral("Saving project..."));
        QTRY_COMPARE(stack(), QStringList{"/base"});
        QCOMPARE(notifier()->noticeTitle(), QStringLiteral("Project Created"));
        QCOMPARE(notifier()->noticeMessage(), QStringLiteral("New project has been successfully created."));
        QVERIFY(!notifier()->overlayVisible());
        // First in the list at once, named by the service after the two names.
        const Project created = list()->projects().first();
        QVERIFY(created.title->contains("Meera") && created.title->contains("Arjun"));
        QCOMPARE(created.date, day.toString("yyyy-MM-dd"));
        QCOMPARE(created.venue, QStringLiteral("Taj Falaknuma"));

        // Edit it from its workspace.
        const QString id = *created.id;
        ManageProjectController::openProject(created);
        ManageProjectController *controller = workspace();
        QTRY_VERIFY(!controller->isLoading());
        controller->openEditForm();
        QCOMPARE(stack().last(), QStringLiteral("/project/edit"));
        // Looked up again: the edit route has a form controller of its own, and the one from the
        // create route went away when that form closed.
        form = ServiceRegistry::instance().find<ProjectFormController>();
        QVERIFY(form->isEditMode());
        QCOMPARE(form->title(), *created.title);
        QCOMPARE(form->formData().id, id);
        form->updateVenue(QStringLiteral("Chowmahalla Palace"));
        form->updateTitle(QStringLiteral("Meera weds Arjun"));
        QVERIFY(form->submitForm());
        // Only the form closes. The workspace under it stays open with the same controller, so
        // `controller` can be used on and has to show the new values, as does the card in the
        // list.
        QTRY_COMPARE(stack(), QStringList({"/base", "/project"}));
        QCOMPARE(notifier()->noticeTitle(), QStringLiteral("Project Updated"));
        QCOMPARE(controller->project()->venue, QStringLiteral("Chowmahalla Palace"));
        QCOMPARE(controller->project()->title, QStringLiteral("Meera weds Arjun"));
        QCOMPARE(list()->projects().first().venue, QStringLiteral("Chowmahalla Palace"));

        // Delete it: asked first, then the workspace closes and the card goes.
        controller->openOptionsSheet();
        QCOMPARE(stack().last(), QStringLiteral("/project/options"));
        controller->deleteFromOptions();
        QTRY_VERIFY(lastDialog && lastDialog->title() == QStringLiteral("Delete Project"));
        QCOMPARE(lastDialog->message(),
                 QStringLiteral("Are you sure you want to delete this project? This action cannot be undone."));
        QCOMPARE(lastDialog->positiveButtonText(), QStringLiteral("Delete"));
        lastDialog->choosePositive();
        QTRY_COMPARE(stack(), QStringList{"/base"});
        // The project was the first card, so another id at the front shows that its card is gone.
        QVERIFY(list()->projects().first().id != id);
        QCOMPARE(fixture.call("GET", "events/" + id + "/").status, 404);
    }

    void aFailedSaveKeepsTheFormOpen()
    {
        Navigator::instance()->toNamed(QStringLiteral("/project/create"));
        auto *form = ServiceRegistry::instance().find<ProjectFormController>();
        QTRY_VERIFY(!form->eventTypes().isEmpty() && !form->eventStatuses().isEmpty());
        form->selectEventType(0);
        // Which names are asked for depends on the type in row 0, so the fields are taken from the
        // form instead of being named here.
        for (const QVariant &input : form->nameInputs())
            form->updateNameField(input.toMap().value("fieldName").toString(), "N");
        form->selectEventStatus(0);
        const QDate day = QDate::currentDate();
        form->datePicker()->confirm(day.year(), day.month(), day.day());
        form->updateVenue("V");
        form->updateVenueAddress("A");
        // Taken before both failures and compared after them, so a card left behind by either
        // would be noticed.
        const int before = int(list()->projects().size());

        // The refusal is made up, as the date filled in is today's. What counts is that the
        // service's message reaches the notice word for word.
        QVERIFY(fixture.fault({{"path", "/api/v5/events/$"}, {"method", "POST"}, {"status", 400},
                               {"body", QJsonObject{{"message", "Date is in the past"}}}}));
        QVERIFY(form->submitForm());
        QTRY_VERIFY(!form->isLoading());
        QCOMPARE(notifier()->noticeTitle(), QStringLiteral("Error"));
        QCOMPARE(notifier()->noticeMessage(), QStringLiteral("Date is in the past"));
        QCOMPARE(stack().last(), QStringLiteral("/project/create"));
        QVERIFY(!notifier()->overlayVisible());

        QVERIFY(fixture.fault({{"path", "/api/v5/events/$"}, {"method", "POST"}, {"drop", true}, {"count", 2}}));
        // Submitted again without filling anything in, which works only if the refused save left
        // the values in the form.
        QVERIFY(form->submitForm());
        QTRY_VERIFY(!form->isLoading());
        // Without an answer there is no message from the service to show, so only the beginning of
        // the notice is compared.
        QVERIFY(notifier()->noticeMessage().startsWith(QStringLiteral("Error: ")));
        QCOMPARE(stack().last(), QStringLiteral("/project/create"));
        QCOMPARE(int(list()->projects().size()), before);

        // Closes at once and without a question, although the form holds values that were not
        // saved.
        form->cancelForm();
        QCOMPARE(stack(), QStringList{"/base"});
    }
};

QTEST_MAIN(ProjectControllersTest)
#include "ProjectControllersTest.moc"
