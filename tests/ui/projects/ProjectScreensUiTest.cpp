// The project screens in the real root window: the workspace's side navigation, the status chip,
// the folder pages with their share panels, the cover block, the project grid and the editable
// image tile. The service is a small loopback server that answers the workspace's two lists.

#include "app/kit/AppDialogs.h"
#include "app/kit/Notifier.h"
#include "app/kit/Utils.h"
#include "app/navigation/Navigator.h"
#include "app/projects/DatePickerController.h"
#include "app/projects/EditableImageController.h"
#include "app/projects/ManageProjectController.h"
#include "app/projects/ProjectController.h"
#include "app/projects/ProjectFormController.h"
#include "core/AppSettings.h"
#include "core/Registry.h"
#include "core/TextUtils.h"
#include "support/LoopbackHttpServer.h"
#include "support/QuickItems.h"
#include "support/app/AppUnderTest.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Drives the project screens inside one running application window, with a loopback server
// standing in for the service and hooks that record opened links and dialogs. The setup points the
// settings at the server, loads the engine, opens project p1 and waits for the workspace. The
// tests then run in declaration order on that same window and workspace controller, so each page
// change, window size, server answer or project edit carries over to the next test. Screens are
// checked in two ways: through the workspace itself, or as single components created over it by
// make().
Q_IMPORT_QML_PLUGIN(PivraPlugin)

using namespace pivra;
using namespace pivra::test;

namespace {

const QString kSite = QStringLiteral("https://gallery.example.test/");

// Wraps a list in the envelope of a paged answer. The count is the size of the given list, so
// everything fits on the one page and page({}) is a valid answer with count 0.
QByteArray page(const QJsonArray &results)
{
    return QJsonDocument(QJsonObject{{"count", results.size()}, {"limit", 30}, {"offset", 0},
                                     {"results", results}})
        .toJson();
}

// The type decides which page lists the folder: type 1 shows up on the digital page, type 2 on the
// photo selection page.
QJsonObject folder(const char *id, const char *name, int type)
{
    return {{"id", id}, {"event", "p1"}, {"name", name}, {"type", type}, {"image_count", 0}};
}

// What is left out matters as much as what is set. There is no gallery PIN, so the digital page
// shows an empty one, and no cover image, so the cover block starts in its small form. The id must
// match the p1 in the server's folder path.
Project demoProject()
{
    return Project::fromJson({{"id", "p1"},
                              {"title", "Riya & Kabir"},
                              {"status", 2},
                              {"status_name", "in progress"},
                              {"date", "2025-01-05"},
                              {"venue", "The Leela"},
                              {"photo_selection_pin", 1290}});
}

} // namespace

// A test that changes shared state has to put it back where later tests depend on it, above all
// foldersAnswer and the selected page.
class ProjectScreensUiTest : public QObject
{
    Q_OBJECT

    LoopbackHttpServer server;
    // Deleted in cleanupTestCase, after which the window pointer must not be used.
    QQmlApplicationEngine *engine = nullptr;
    QQuickWindow *window = nullptr;
    // Every link handed to the opener, oldest first, so the last entry belongs to the latest
    // click.
    QList<QUrl> opened;
    // A QPointer, because a request may be destroyed once its dialog closes; it then reads as null
    // and can still be compared.
    QPointer<DialogRequest> lastDialog;
    // How the folder list is answered: "folders", "empty" or "refused".
    QByteArray foldersAnswer = "folders";

    // Without "under" the search covers the whole window, including the workspace behind a
    // component placed by make(). Pass that component to count its own items alone.
    QList<QQuickItem *> allVisible(const QString &objectName, QQuickItem *under = nullptr) const
    {
        return test::visibleItems(under ? under : window->contentItem(), objectName);
    }
    // The test:: prefix is needed here and in textOf: inside the class the bare name finds the
    // member, which would hide the helper.
    QQuickItem *findVisible(const QString &objectName, QQuickItem *under = nullptr) const
    {
        return test::findVisible(under ? under : window->contentItem(), objectName);
    }
    QString textOf(const QString &objectName) const { return test::textOf(window, objectName); }
    // Looked up on each call instead of being kept in a field. The callers use the result without
    // a null check, so the project route must have been opened first.
    ManageProjectController *workspace() const
    {
        return ServiceRegistry::instance().find<ManageProjectController>();
    }

    // A piece of the screens on its own, placed in the window's content.
    std::unique_ptr<QQuickItem> make(const QByteArray &qml, const QVariantMap &properties = {})
    {
        // The component may go at the end of the function; the object it created lives on and
        // belongs to the caller.
        QQmlComponent component(engine);
        // Beside the module's own files, so that their names resolve as types.
        component.setData("import QtQuick\nimport Pivra\n" + qml, QUrl(QStringLiteral("qrc:/Pivra/ProjectScreensTestPiece.qml")));
        // QML that does not compile ends here with its errors in the log. The caller gets null,
        // which is why the tests check the result before using it.
        if (!component.isReady()) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        // The properties are set while the object is being created, so bindings and completion
        // handlers see them from the start and required properties are satisfied.
        std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
        if (!object)
            qWarning().noquote() << component.errorString();
        auto *item = qobject_cast<QQuickItem *>(object.get());
        if (!item)
            return nullptr;
        // Ownership moves only after the cast has succeeded; before that the first pointer still
        // deletes an object that is not an item. setParentItem sets the visual parent alone, so
        // the returned pointer remains the sole owner and takes the item out of the window when it
        // goes.
        object.release();
        item->setParentItem(window->contentItem());
        // Drawn above siblings with a lower z, and first to get the mouse, so a click meant for
        // this item does not reach the page underneath.
        item->setZ(100);
        return std::unique_ptr<QQuickItem>(item);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before any screen exists, so texts and dates do not depend on the machine's locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(server.listen());
        // The branches are tried from the top and match by the start of the path. foldersAnswer is
        // read on every request, so a test changes it first and then triggers a reload.
        server.setHandler([this](const RawRequest &request) -> std::optional<RawResponse> {
            if (request.path.startsWith("/probe"))
                return RawResponse{}; // reachable: the offline screen never covers the workspace
            if (request.path.startsWith("/api/v5/events/statuses/"))
                return RawResponse{.body = page({QJsonObject{{"id", 1}, {"name", "scheduled"}},
                                                 QJsonObject{{"id", 2}, {"name", "in progress"}},
                                                 QJsonObject{{"id", 3}, {"name", "completed"}}})};
            // The name fields come in the wrong order on purpose for the form test: groom has
            // position 2 and is listed first, bride has position 1. "Other" has no name fields at
            // all.
            if (request.path.startsWith("/api/v5/events/types/"))
                return RawResponse{.body = page({QJsonObject{{"id", 1}, {"event_type_name", "Wedding"},
                                                             {"name_fields", QJsonArray{
                                                                  QJsonObject{{"field_name", "groom_name"}, {"display_name", "Groom"}, {"position", 2}},
                                                                  QJsonObject{{"field_name", "bride_name"}, {"display_name", "Bride"}, {"position", 1}}}}},
                                                 QJsonObject{{"id", 5}, {"event_type_name", "Other"}}})};
            if (request.path.startsWith("/api/v5/events/p1/galleries/") &&
                foldersAnswer == "refused")
                return RawResponse{.status = 503,
                                   .body = R"({"result":false,"message":"Service unavailable"})"};
            if (request.path.startsWith("/api/v5/events/p1/galleries/") && foldersAnswer == "empty")
                return RawResponse{.body = page({})};
            // Reached for any foldersAnswer other than "refused" and "empty". Two folders of type
            // 1 and one of type 2 give the counts of 2 and 1 that the page tests expect.
            if (request.path.startsWith("/api/v5/events/p1/galleries/"))
                return RawResponse{.body = page({folder("d1", "Ceremony", 1), folder("s1", "Client picks", 2),
                                                 folder("d2", "Reception", 1)})};
            // Everything else ends here, including the /media/ addresses used for the cover and
            // the logo. Those tests rely on the address being set, not on a picture arriving.
            return RawResponse{.status = 404, .body = R"({"result":false,"message":"not here"})"};
        });
        // The settings must be in place before the engine is created, since the screens start
        // sending requests as soon as they load.
        AppSettings settings = AppSettings::defaults();
        settings.apiBaseUrl = server.url(QStringLiteral("/api/v5/"));
        settings.gallerySiteUrl = QUrl(kSite);
        settings.probeUrl = server.url(QStringLiteral("/probe/"));
        AppSettings::setCurrent(settings);
        // Returning true reports the link as opened, so the screens carry on as they would after a
        // real launch.
        Utils::setOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });

        engine = new QQmlApplicationEngine;
        window = test::showAppWindow(*engine);
        QVERIFY(window);
        connect(Navigator::instance(), &Navigator::dialogOpened, this,
                [this](quint64, const QUrl &, const QVariantMap &properties, int) {
                    // A dialog whose properties hold no request gives null here and leaves the
                    // last recorded one untouched.
                    if (auto *request = properties.value("request").value<DialogRequest *>())
                        lastDialog = request;
                });

        // The workspace of a project, as the list opens it.
        Navigator::instance()->offAllNamed(QStringLiteral("/project"), QVariant::fromValue(demoProject()));
        QTRY_VERIFY(findVisible(QStringLiteral("manageProjectView")));
        // Both conditions are needed: "not loading" alone does not show that the status list has
        // arrived.
        QTRY_VERIFY(!workspace()->isLoading() && !workspace()->eventStatuses().isEmpty());
    }

    void cleanupTestCase()
    {
        // The engine goes first, taking the screens with it, while the registry still holds the
        // controllers those screens are bound to.
        delete engine;
        ServiceRegistry::instance().clear();
    }

    void theSideNavigationExpandsAboveTwelveHundred()
    {
        window->resize(1200, 720);
        QQuickItem *nav = nullptr;
        // The macro repeats the expression until it is true, so the assignment keeps the item
        // found by the last try. The inner brackets mark the assignment as intended.
        QTRY_VERIFY((nav = findVisible(QStringLiteral("projectSideNavigation"))));
        QTRY_COMPARE(nav->width(), 60.0);
        QVERIFY(!nav->property("expanded").toBool());

        // One pixel past the limit: 1200 still gives the narrow bar of 60, 1201 the wide one of
        // 240.
        window->resize(1201, 720);
        QTRY_COMPARE(nav->width(), 240.0);
        QVERIFY(nav->property("expanded").toBool());
        // The page area starts after the navigation and its divider.
        QQuickItem *pageArea = findVisible(QStringLiteral("projectPageArea"));
        QVERIFY(pageArea);
        // 240 for the expanded navigation plus 1 for the divider.
        QCOMPARE(pageArea->mapToScene(QPointF(0, 0)).x(), 241.0);

        // Checks the way back as well, and leaves the narrow bar for the tests that follow.
        window->resize(1200, 720);
        QTRY_COMPARE(nav->width(), 60.0);
    }

    // Qt Test calls this first and then runs the test of the same name once per row. The mixed
    // case in some rows shows that the lookup ignores case while the text is shown as it was
    // given.
    void theStatusChipColoursFollowTheStatusInAnyCase_data()
    {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("completed") << QVariant("completed") << "completed" << "check_circle_outline" << QColor(0xFF388E3C);
        QTest::newRow("In Progress") << QVariant("In Progress") << "In Progress" << "pending" << QColor(0xFF1976D2);
        QTest::newRow("scheduled") << QVariant("scheduled") << "scheduled" << "event_available" << QColor(0xFFF57C00);
        QTest::newRow("CANCELLED") << QVariant("CANCELLED") << "CANCELLED" << "highlight_off" << QColor(0xFFD32F2F);
        QTest::newRow("other") << QVariant("on hold") << "on hold" << "help_outline" << QColor(0xFF7B1FA2);
        QTest::newRow("Unknown from a card") << QVariant("Unknown") << "Unknown" << "help_outline" << QColor(0xFF7B1FA2);
        // An invalid variant stands for no status at all. It gets its own text and grey, unlike
        // the word "Unknown", which is treated as any other unlisted status and shown in purple.
        QTest::newRow("absent") << QVariant() << "Unknown Status" << "help_outline" << QColor(0xFF9E9E9E);
    }

    void theStatusChipColoursFollowTheStatusInAnyCase()
    {
        QFETCH(QVariant, status);
        QFETCH(QString, text);
        QFETCH(QString, icon);
        QFETCH(QColor, colour);
        auto chip = make("StatusChip {}", {{"status", status}});
        QVERIFY(chip);
        // Searched under the chip itself, so that a chip elsewhere in the window cannot be picked
        // up instead.
        QQuickItem *label = findVisible(QStringLiteral("statusChipText"), chip.get());
        QQuickItem *glyph = findVisible(QStringLiteral("statusChipIcon"), chip.get());
        QVERIFY(label && glyph);
        QCOMPARE(label->property("text").toString(), text);
        QCOMPARE(label->property("color").value<QColor>(), colour);
        QCOMPARE(glyph->property("name").toString(), icon);
        QCOMPARE(glyph->property("color").value<QColor>(), colour);
    }

    void eachFolderPageSharesItsOwnLinkAndPin()
    {
        // The index picks the page: 0 is the project details, 1 the digital gallery, 2 the photo
        // selection and 3 AI delivery.
        workspace()->onNavItemSelected(2);
        QTRY_COMPARE(textOf(QStringLiteral("folderPageTitle")), QStringLiteral("Photo Selection Gallery"));
        const QString selectionUrl = kSite + QStringLiteral("selection/p1/");
        QCOMPARE(textOf(QStringLiteral("galleryShareHeading")), QStringLiteral("Share Photo Selection URL"));
        QCOMPARE(textOf(QStringLiteral("galleryShareUrl")), selectionUrl);
        QCOMPARE(textOf(QStringLiteral("galleryPinText")), QStringLiteral("1290"));
        QCOMPARE(allVisible(QStringLiteral("folderName")).size(), 1);
        QCOMPARE(textOf(QStringLiteral("folderName")), QStringLiteral("Client picks"));

        // Emptied first, so the text compared below can only come from this click.
        QGuiApplication::clipboard()->clear();
        test::click(findVisible(QStringLiteral("copyUrlButton")));
        // The expected text is built by the same helper, so this checks that the right link and
        // PIN are passed in, not the wording of the invitation.
        QTRY_COMPARE(QGuiApplication::clipboard()->text(),
                     TextUtils::photoSelectionInvitation(selectionUrl, QStringLiteral("1290")));
        QCOMPARE(Notifier::instance()->snackbarMessage(), QStringLiteral("URL copied to clipboard"));
        test::click(findVisible(QStringLiteral("openUrlButton")));
        // value() gives an empty URL when nothing was opened, so the comparison fails cleanly
        // where at(-1) would abort.
        QCOMPARE(opened.value(opened.size() - 1), QUrl(selectionUrl));

        // The digital page: its own link, and the project has no gallery PIN.
        workspace()->onNavItemSelected(1);
        QTRY_COMPARE(textOf(QStringLiteral("folderPageTitle")), QStringLiteral("Digital Gallery"));
        const QString galleryUrl = kSite + QStringLiteral("gallery/p1/");
        QCOMPARE(textOf(QStringLiteral("galleryShareUrl")), galleryUrl);
        QCOMPARE(textOf(QStringLiteral("galleryPinText")), QString());
        // The PIN area stays on the page even though its text is empty.
        QVERIFY(findVisible(QStringLiteral("galleryPin")));
        QCOMPARE(allVisible(QStringLiteral("folderName")).size(), 2);
        test::click(findVisible(QStringLiteral("copyUrlButton")));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), TextUtils::digitalGalleryInvitation(galleryUrl, QString()));

        // AI delivery is a screen of its own; the page shown stays selected.
        workspace()->onNavItemSelected(3);
        QCOMPARE(workspace()->selectedNavIndex(), 1);
        if (Navigator::instance()->currentRoute() == QStringLiteral("/ai-delivery"))
            Navigator::instance()->back();
        else // a program without that screen says so
            QCOMPARE(Notifier::instance()->snackbarMessage(), QStringLiteral("AI Delivery is not available yet."));
        QTRY_COMPARE(textOf(QStringLiteral("folderPageTitle")), QStringLiteral("Digital Gallery"));
        workspace()->onNavItemSelected(0);
        QTRY_VERIFY(findVisible(QStringLiteral("projectDetails")));
    }

    // Only an answer with no folders is an empty page; a failed load says so and can be repeated.
    void aFailedFolderLoadIsNotShownAsAnEmptyPage()
    {
        workspace()->onNavItemSelected(1);
        QTRY_COMPARE(textOf(QStringLiteral("folderPageTitle")), QStringLiteral("Digital Gallery"));
        foldersAnswer = "refused";
        workspace()->reloadFolders();
        QTRY_VERIFY(findVisible(QStringLiteral("foldersLoadFailed")));
        QVERIFY(!findVisible(QStringLiteral("noFolders")));
        QVERIFY(allVisible(QStringLiteral("folderName")).isEmpty());
        // The message is taken from the body of the 503 answer, not made up from the status code.
        QCOMPARE(workspace()->foldersError(), QStringLiteral("Service unavailable"));
        test::saveShot(window, QStringLiteral("failed-folder-load"));

        // Changed before the retry, because the request sent by the button reads it.
        foldersAnswer = "empty";
        // Through the button's own signal: the page may be scrolled.
        QMetaObject::invokeMethod(findVisible(QStringLiteral("retryFoldersButton")), "clicked");
        QTRY_VERIFY(findVisible(QStringLiteral("noFolders")));
        QVERIFY(!findVisible(QStringLiteral("foldersLoadFailed")));

        // Put back for the later tests: the cover test expects two digital folders.
        foldersAnswer = "folders";
        workspace()->reloadFolders();
        QTRY_COMPARE(allVisible(QStringLiteral("folderName")).size(), 2);
        QVERIFY(!findVisible(QStringLiteral("noFolders")));
        workspace()->onNavItemSelected(0);
    }

    void theCoverBlockOffersWhatFitsTheCover()
    {
        workspace()->onNavItemSelected(0);
        QQuickItem *block = nullptr;
        QTRY_VERIFY((block = findVisible(QStringLiteral("heroImage"))));
        QCOMPARE(block->height(), 180.0);
        QVERIFY(findVisible(QStringLiteral("chooseBannerButton")));
        QVERIFY(!findVisible(QStringLiteral("removeCoverButton")));

        // A copy is edited and handed back through updateProject, which is what makes the screen
        // follow. The cover stays set for the rest of the run.
        Project covered = *workspace()->project();
        covered.coverImage = server.url(QStringLiteral("/media/cover.jpg")).toString();
        workspace()->updateProject(covered);
        QTRY_COMPARE(block->height(), 300.0);
        QVERIFY(!findVisible(QStringLiteral("chooseBannerButton")));
        QVERIFY(findVisible(QStringLiteral("changeCoverButton")));
        QVERIFY(findVisible(QStringLiteral("removeCoverButton")));
        // The loaded folders stay with the replaced record.
        QCOMPARE(workspace()->digitalFolders().size(), 2);
    }

    void theFormsDropdownsShowOnlyWhatWasChosen()
    {
        Navigator::instance()->toNamed(QStringLiteral("/project/create"));
        QQuickItem *types = nullptr;
        QQuickItem *statuses = nullptr;
        QTRY_VERIFY((types = findVisible(QStringLiteral("eventTypeDropdownCombo"))));
        QTRY_VERIFY((statuses = findVisible(QStringLiteral("eventStatusDropdownCombo"))));
        // Gives a late change time to happen before checking that there was none: a Qt Quick
        // ComboBox tends to settle on its first entry once it has a model, which would look like a
        // choice nobody made.
        QTest::qWait(50);
        // Nothing is chosen in a new project, and the boxes say so.
        QCOMPARE(types->property("currentIndex").toInt(), -1);
        QCOMPARE(types->property("displayText").toString(), QStringLiteral("Select event type"));
        QCOMPARE(statuses->property("displayText").toString(), QStringLiteral("Select event status"));
        // Until a type is chosen the form offers this one general name field; choosing Wedding
        // replaces it with the bride and groom fields.
        QVERIFY(findVisible(QStringLiteral("name_field_event_name")));

        auto *form = ServiceRegistry::instance().find<ProjectFormController>();
        // The argument is a position in the loaded list, not an id: 0 is Wedding, whose id is 1.
        form->selectEventType(0);
        QTRY_COMPARE(types->property("displayText").toString(), QStringLiteral("Wedding"));
        // The chosen type's name fields, by position.
        QQuickItem *bride = nullptr;
        QTRY_VERIFY((bride = findVisible(QStringLiteral("name_field_bride_name"))));
        QQuickItem *groom = findVisible(QStringLiteral("name_field_groom_name"));
        QVERIFY(groom);
        // The bride field must end above the point where the groom field starts, although the
        // server listed groom first.
        QTRY_VERIFY(bride->mapToScene(QPointF(0, 0)).y() + bride->height() <= groom->mapToScene(QPointF(0, 0)).y());
        QVERIFY(!findVisible(QStringLiteral("name_field_event_name")));

        // The two columns stand side by side only with more than 600 inside the card.
        QQuickItem *card = findVisible(QStringLiteral("projectFormWidget"));
        QQuickItem *columns = findVisible(QStringLiteral("formColumns"));
        QVERIFY(card && columns);
        // The limit applies to the space inside the card, so the padding of both sides is added:
        // 600 + 2 * padding leaves exactly 600 and one column, 601 gives two.
        const qreal padding = card->property("padding").toReal();
        card->setWidth(600 + 2 * padding);
        QCOMPARE(columns->property("columns").toInt(), 1);
        card->setWidth(601 + 2 * padding);
        QCOMPARE(columns->property("columns").toInt(), 2);
        // Leaves the form, so the item pointers taken above must not be used after this.
        Navigator::instance()->back();
        QTRY_VERIFY(findVisible(QStringLiteral("manageProjectView")));
    }

    void pagingTheDatePickerKeepsTheChosenDay()
    {
        // Stays empty unless the picker reports a date. It and the picker are declared before the
        // dialog, so they are destroyed after it and the dialog's references stay valid to the
        // end.
        std::optional<QDate> picked;
        DatePickerController picker(QDate(2025, 3, 10), [&picked](QDate d) { picked = d; }, nullptr,
                                    0, QDate(2025, 6, 1));
        auto dialog = make("DatePickerDialog { }",
                           {{QStringLiteral("picker"), QVariant::fromValue(&picker)}});
        QVERIFY(dialog);
        QTRY_VERIFY(findVisible(QStringLiteral("nextMonth")));
        click(findVisible(QStringLiteral("nextMonth")));
        // Only the displayed month moves from 3 to 4; the chosen day is still 10 March.
        QTRY_COMPARE(dialog->property("month").toInt(), 4);
        click(findVisible(QStringLiteral("datePickerOk")));
        // Nothing new was chosen: the opening day stays, and OK with it changes nothing.
        QCOMPARE(dialog->property("selectedMonth").toInt(), 3);
        QVERIFY(!picked);
    }

    void theGridFitsAColumnPer250Pixels()
    {
        // Declared before the body that is bound to it, so the body is destroyed first.
        ProjectController list(nullptr);
        auto body = make("AllProjectsBody { width: 1000 }", {{"controller", QVariant::fromValue(&list)}});
        QVERIFY(body);
        QVERIFY(findVisible(QStringLiteral("emptyProjectWidget"), body.get()));
        QVERIFY(findVisible(QStringLiteral("createProjectButton"), body.get()));

        for (int i = 0; i < 5; ++i)
            list.addProject(Project::fromJson({{"id", QStringLiteral("p%1").arg(i)}}));
        QQuickItem *grid = nullptr;
        QTRY_VERIFY((grid = findVisible(QStringLiteral("projectGrid"), body.get())));
        QVERIFY(!findVisible(QStringLiteral("emptyProjectWidget"), body.get()));
        // 1000 / 250 = 4 columns. Below, 499 is one pixel short of two columns and gives 1.
        QCOMPARE(grid->property("columns").toInt(), 4);
        QTRY_COMPARE(allVisible(QStringLiteral("projectCard"), body.get()).size(), 5);
        // The projects were added with nothing but an id, so the card falls back to this title.
        QCOMPARE(textOf(QStringLiteral("projectCardTitle")), QStringLiteral("Unnamed Project"));
        body->setWidth(499);
        QCOMPARE(grid->property("columns").toInt(), 1);

        // Removing the last projects brings the empty state back.
        for (int i = 0; i < 5; ++i)
            list.refreshProjectInListOnDelete(Project::fromJson({{"id", QStringLiteral("p%1").arg(i)}}));
        // The deletions used new records holding only an id, so the list has to match by id rather
        // than by object. There is no wait here: the empty state must be back at once.
        QVERIFY(findVisible(QStringLiteral("emptyProjectWidget"), body.get()));
    }

    void anEditableImageUploadsRevertsAndClears()
    {
        const QString saved = server.url(QStringLiteral("/media/logo.png")).toString();
        auto tile = make("EditableImageWidget { property var uploads: []; property int cleared: 0\n"
                         "  key: 'brand-logo'; placeholder: 'Upload Logo'\n"
                         "  uploadAction: function(path) { uploads = uploads.concat([path]) }\n"
                         "  clearAction: function() { cleared++ } }",
                         {{"image", saved}});
        QVERIFY(tile);
        QVERIFY(!findVisible(QStringLiteral("editableImageUploadBar"), tile.get())); // a service URL
        QVERIFY(findVisible(QStringLiteral("editableImageClear"), tile.get()));

        // The state lives in a controller outside the tile's own properties, which lets the test
        // set a picked image without a file chooser.
        auto *state = tile->property("controller").value<EditableImageController *>();
        QVERIFY(state);
        state->setImage(QStringLiteral("/tmp/new-logo.jpg")); // as the chooser hands it over
        QTRY_VERIFY(findVisible(QStringLiteral("editableImageUploadBar"), tile.get()));
        // Clearing a picked image goes back to the saved one without asking.
        const QPointer<DialogRequest> before = lastDialog;
        test::click(findVisible(QStringLiteral("editableImageClear"), tile.get()));
        QTRY_COMPARE(state->image(), saved);
        // Still the same request as before the click, so no question was asked.
        QVERIFY(lastDialog == before);
        QVERIFY(!findVisible(QStringLiteral("editableImageUploadBar"), tile.get()));

        // Upload: the action gets the local path and the bar goes.
        state->setImage(QStringLiteral("/tmp/new-logo.jpg"));
        QTRY_VERIFY(findVisible(QStringLiteral("editableImageUpload"), tile.get()));
        test::click(findVisible(QStringLiteral("editableImageUpload"), tile.get()));
        // Exactly one entry, so a single click runs the upload action once, with the path as it
        // was picked.
        QTRY_COMPARE(tile->property("uploads").toStringList(), QStringList{"/tmp/new-logo.jpg"});
        QVERIFY(!findVisible(QStringLiteral("editableImageUploadBar"), tile.get()));

        // A tile drawn again finds the same state for its key.
        auto again = make("EditableImageWidget { key: 'brand-logo' }");
        QCOMPARE(again->property("controller").value<EditableImageController *>(), state);
        // Removed before the next click: both tiles sit at the same place with the same z, and the
        // later one would lie on top and take the mouse.
        again.reset();

        // Clearing an uploaded image asks first; "Delete" clears it and runs the action once.
        test::click(findVisible(QStringLiteral("editableImageClear"), tile.get()));
        // Comparing with the earlier request makes sure this dialog was opened by the click just
        // made. The same button reverted silently before; after the upload there is a stored image
        // to lose, so it asks.
        QTRY_VERIFY(lastDialog && lastDialog != before);
        QCOMPARE(lastDialog->title(), QStringLiteral("Delete Image"));
        QCOMPARE(lastDialog->message(), QStringLiteral("Are you sure you want to delete the image?"));
        lastDialog->choosePositive();
        QTRY_COMPARE(tile->property("cleared").toInt(), 1);
        // The saved image is emptied too, otherwise the tile would have an earlier picture to go
        // back to.
        QVERIFY(state->image().isEmpty() && state->savedImage().isEmpty());
        QVERIFY(!findVisible(QStringLiteral("editableImageClear"), tile.get()));
        QVERIFY(!findVisible(QStringLiteral("editableImagePicture"), tile.get()));
    }
};

QTEST_MAIN(ProjectScreensUiTest)
#include "ProjectScreensUiTest.moc"
