// The gallery screen in the real root window against the stand-in service: the side
// navigation, the settings rows, the drop zone and the blocked panel, and the full-screen
// viewer with its buttons, keys and the window's close button.

#include "UploadTestSupport.h"
#include "app/gallery/GalleryImageListModel.h"
#include "app/gallery/ManageGalleryController.h"
#include "app/kit/Notifier.h"
#include "app/kit/Utils.h"
#include "app/navigation/Navigator.h"
#include "core/Registry.h"
#include "data/auth/TokenStorage.h"
#include "services/uploads/DbController.h"
#include "services/uploads/FolderWatchService.h"
#include "services/uploads/GalleryUploadService.h"
#include "support/QuickItems.h"
#include "support/ServiceProcess.h"
#include "support/TaskWait.h"
#include "support/app/AppUnderTest.h"

#include <QDir>
#include <QMimeData>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(PivraPlugin)

using namespace pivra;

// Slots run in the order they are declared. Several of them use the small gallery, so a later slot
// can meet images that an earlier one uploaded.
class GalleryUiTest : public QObject
{
    Q_OBJECT

    test::ServiceProcess service;
    // Kept for the requests the test sends to the service itself, past the app.
    QString access;
    // Read once after the service has started; the gallery ids used by the slots are looked up in
    // it.
    QJsonObject state;
    // Holds the pictures that the picking and dropping tests write. It lives as long as the test
    // object, so these paths stay valid from one slot to the next.
    QTemporaryDir dir;
    // Created in initTestCase and deleted in cleanupTestCase; the window is borrowed from
    // showAppWindow.
    QQmlApplicationEngine *engine = nullptr;
    QQuickWindow *window = nullptr;

    static const QString galleryRoute()
    {
        return QString::fromLatin1(ManageGalleryController::routeName);
    }
    static const QString viewerRoute()
    {
        return QString::fromLatin1(ManageGalleryController::viewerRouteName);
    }

    QQuickItem *findVisible(const QString &objectName) const
    {
        return test::findVisible(window, objectName);
    }
    void waitForPages() { test::waitForPages(window); }
    // Ends only this helper when the item is null. The calling slot continues, although the test
    // already counts as failed.
    void click(QQuickItem *item)
    {
        QVERIFY(item);
        test::click(item);
    }
    QString textOf(const QString &objectName) const { return test::textOf(window, objectName); }
    // False for a missing item as well as for a disabled one, so a negated check does not prove on
    // its own that the button is on the screen.
    bool isEnabled(const QString &objectName) const
    {
        QQuickItem *item = findVisible(objectName);
        return item && item->isEnabled();
    }

    // Asks the service directly, so the record reflects changes made past the app, such as the
    // PATCH in the publish test.
    Gallery galleryRecord(const QString &id) const
    {
        const auto reply = service.request(
            "GET", service.baseUrl().resolved(QUrl(QStringLiteral("events/galleries/%1/").arg(id))),
            {}, access.toUtf8());
        return Gallery::fromJson(reply.json.object());
    }
    // A key that is not in the state gives an empty string and no failure here.
    QString stateId(const char *key) const { return state.value(QLatin1String(key)).toString(); }

    // Opens a gallery over the start screen and waits until its images are in.
    ManageGalleryController *openGallery(const QString &id, GalleryTypes type)
    {
        // Replaces the whole route stack, so a gallery or viewer left open by an earlier step does
        // not stay beneath the new screen.
        Navigator::instance()->offAllNamed(QStringLiteral("/splash"));
        ManageGalleryController::openGallery(galleryRecord(id), type);
        auto *controller = ServiceRegistry::instance().find<ManageGalleryController>();
        // The check macros leave with a plain return, which does not compile in a function that
        // returns a pointer, so they sit in a void lambda. A failed check therefore ends only the
        // lambda, and the controller is still returned.
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(!controller->isLoading(), 30000);
            // Comes before currentItem is read, so that the page examined is the one the
            // navigation has settled on.
            waitForPages();
            // The screen itself, not the page that reports a screen that failed to build.
            auto *page = window->findChild<QQuickItem *>(QStringLiteral("pages"))
                             ->property("currentItem")
                             .value<QQuickItem *>();
            QVERIFY(page);
            QVERIFY2(page->objectName() == u"manageGalleryView",
                     qPrintable(page->property("errorText").toString()));
        }();
        return controller;
    }
    // The page of the viewer that fills the window's middle, and the picture it shows.
    int shownPage() const
    {
        // Without a visible pager the answer is -1, a value no row has, so a retrying comparison
        // simply tries again.
        QQuickItem *pages = findVisible(QStringLiteral("viewerPages"));
        if (!pages)
            return -1;
        int row = -1;
        // indexAt expects content coordinates, so the scroll offset is added to half the view's
        // size. With pages 1200 wide and no gaps, an offset of 7200 gives 7200 + 600 = 7800, which
        // lies in row 6. Where no page lies at that point, the result is -1.
        QMetaObject::invokeMethod(
            pages, "indexAt", Q_RETURN_ARG(int, row),
            Q_ARG(qreal, pages->property("contentX").toReal() + pages->width() / 2),
            Q_ARG(qreal, pages->property("contentY").toReal() + pages->height() / 2));
        return row;
    }
    // Finds the picture by where it lies in the window, independently of the row that shownPage
    // reports, so the two together reveal a list that stands on one page while another picture is
    // in view.
    QQuickItem *shownImage() const
    {
        const QPointF middle(window->width() / 2.0, window->height() / 2.0);
        // More than one viewer image can be visible at a time. In a window of 1200 by 720, the one
        // whose area contains the point 600, 360 is taken.
        for (QQuickItem *image :
             test::visibleItems(window->contentItem(), QStringLiteral("viewerImage"))) {
            if (test::sceneRect(image).contains(middle))
                return image;
        }
        return nullptr;
    }
    // An empty URL stands for no picture in the middle, so callers can retry the comparison
    // without a null check.
    QUrl shownPicture() const
    {
        QQuickItem *image = shownImage();
        return image ? image->property("source").toUrl() : QUrl();
    }
    // Null as long as the view has not created an item for that row, which is why callers wait for
    // the tile before they click it.
    QQuickItem *tileAt(QQuickItem *grid, int row) const
    {
        QQuickItem *tile = nullptr;
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile),
                                  Q_ARG(int, row));
        return tile;
    }
    // The service is registered under a tag, so the lookup has to give the same one.
    GalleryUploadService *uploads() const
    {
        return ServiceRegistry::instance().find<GalleryUploadService>(
            QString::fromLatin1(GalleryUploadService::tag));
    }
    // Plays a drag from outside the program: enter, move and drop go to the window, which passes
    // them to the drop area under the pointer. The drop has to follow the enter, because an area
    // takes only a drag that has entered it.
    void dropFiles(QQuickItem *target, const QStringList &paths)
    {
        // The events only point to this local object. That is enough because sendEvent returns
        // after the event has been handled.
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls << QUrl::fromLocalFile(path);
        mime.setUrls(urls);
        // The middle of the target in scene coordinates, which are also the window's. A target of
        // 600 by 200 placed at 300, 100 gives the point 600, 200.
        const QPoint at =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &drop);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(service.start(), qPrintable(service.errorText()));
        // Needs a running service, so it follows the check on start.
        state = service.dev("GET", QStringLiteral("state")).json.object();
        test::useService(service);

        QString refresh;
        // std::tie fills the existing member; a structured binding would declare a new local and
        // leave the member empty.
        std::tie(access, refresh) = service.signIn();
        QVERIFY(!access.isEmpty());
        // Written to the storage before the engine exists, so the tokens are there by the time the
        // app's screens are built.
        test::waitForTask(TokenStorage().saveTokens(access, refresh));

        engine = new QQmlApplicationEngine;
        window = test::showAppWindow(*engine);
        QVERIFY(window);

        test::openStartScreenOnly();
        waitForPages();
    }

    // Qt Test calls this after each test slot, also after one that failed halfway, so leftovers
    // are cleared here and not at the end of the slots.
    void cleanup()
    {
        // Goes first, so that a run still active below is not refused or held up by a leftover
        // fault.
        service.dev("DELETE", QStringLiteral("faults"));
        // A notice left up lies over the bottom of the window and takes the next test's clicks.
        Notifier::instance()->closePlain();
        Notifier::instance()->hideNotice();
        QTRY_VERIFY(!test::findVisible(window, QStringLiteral("snackbarMessage")));
        QTRY_VERIFY(!test::findVisible(window, QStringLiteral("styledNotice")));
        // The registration is checked before uploads() is used, because a slot that fails early
        // may leave no upload service behind.
        if (ServiceRegistry::instance().isRegistered<GalleryUploadService>(
                QString::fromLatin1(GalleryUploadService::tag)) &&
            uploads()->isRunActive()) {
            // No events are processed between the check and the spy, so a run that ends through
            // the event loop cannot finish unnoticed in between.
            QSignalSpy finished(uploads(), &GalleryUploadService::runFinished);
            QVERIFY(finished.wait(30000));
        }
    }

    void cleanupTestCase()
    {
        // Takes the QML items down while the controllers they are bound to are still registered.
        delete engine;
        ServiceRegistry::instance().clear();
    }

    void theSideNavigationShowsLabelsOnlyAbove1200()
    {
        auto *controller = openGallery(stateId("digital_gallery_id"), GalleryTypes::digitalGallery);
        QCOMPARE(controller->title(), QStringLiteral("Digital Gallery : Wedding Highlights"));
        QCOMPARE(textOf(QStringLiteral("appBarTitle")), controller->title());
        QQuickItem *nav = findVisible(QStringLiteral("gallerySideNavigation"));
        QVERIFY(nav);

        // Sets the width itself instead of relying on the size the window was left with. At 1200
        // the bar is 60 wide and has no headings; one pixel more makes it 240 and shows them.
        window->resize(1200, 720);
        QTRY_COMPARE(nav->width(), 60.0);
        QVERIFY(!findVisible(QStringLiteral("galleryNavSettingsHeading")));
        QVERIFY(!findVisible(QStringLiteral("galleryNavGalleryHeading")));

        window->resize(1201, 720);
        QTRY_COMPARE(nav->width(), 240.0);
        QVERIFY(findVisible(QStringLiteral("galleryNavSettingsHeading")));
        QVERIFY(findVisible(QStringLiteral("galleryNavGalleryHeading")));
        QVERIFY(!findVisible(QStringLiteral("galleryNavSelections"))); // a digital gallery
        QVERIFY(findVisible(QStringLiteral("publishGalleryRow")));

        // Puts the window back to the narrow layout in which the later slots look for their items.
        window->resize(1200, 720);
        QTRY_COMPARE(nav->width(), 60.0);
    }

    void aSelectionGalleryListsSelectionsAndAnAiGalleryCannotBePublished()
    {
        openGallery(stateId("photo_selection_gallery_id"), GalleryTypes::photoSelectionGallery);
        QQuickItem *settings = findVisible(QStringLiteral("galleryNavSettings"));
        QQuickItem *selections = findVisible(QStringLiteral("galleryNavSelections"));
        QQuickItem *images = findVisible(QStringLiteral("galleryNavImages"));
        QVERIFY(settings && selections && images);
        // Compares the y positions, so it checks the order from top to bottom and not just that
        // the three entries exist.
        QVERIFY(settings->y() < selections->y() && selections->y() < images->y());

        // Replaces the selection gallery's screen, so the item pointers taken above are not used
        // beyond this point.
        auto *ai = openGallery(stateId("ai_gallery_id"), GalleryTypes::aiGallery);
        QVERIFY(ai->title().startsWith(QStringLiteral("AI Delivery : ")));
        QVERIFY(findVisible(QStringLiteral("watermarkRow")));
        QVERIFY(findVisible(QStringLiteral("uploadOriginalRow")));
        QVERIFY(!findVisible(QStringLiteral("publishGalleryRow")));
    }

    void thePublishSwitchReturnsWhenTheServiceRefuses()
    {
        const QString gallery = stateId("small_gallery_id");
        // Sets the starting state directly at the service, so the slot begins with a published
        // gallery whatever the record held before. It has to precede openGallery, which fetches
        // that record.
        service.request(
            "PATCH",
            service.baseUrl().resolved(QUrl(QStringLiteral("events/galleries/%1/").arg(gallery))),
            {{QStringLiteral("is_published"), true}}, access.toUtf8());
        auto *controller = openGallery(gallery, GalleryTypes::digitalGallery);
        QQuickItem *toggle = nullptr;
        // The assignment is part of the retried condition: the lookup is repeated until the switch
        // is there, and the pointer is kept. The extra parentheses mark the assignment as
        // intended.
        QTRY_VERIFY((toggle = findVisible(QStringLiteral("publishSwitch"))));
        QVERIFY(toggle->property("checked").toBool());

        // Limited to PATCH, so reading galleries still works while changes are answered with 503
        // until the fault is deleted.
        service.dev("POST", QStringLiteral("faults"),
                    {{QStringLiteral("path"), QStringLiteral("^/api/v5/events/galleries/")},
                     {QStringLiteral("method"), QStringLiteral("PATCH")},
                     {QStringLiteral("status"), 503},
                     {QStringLiteral("body"), QJsonObject{{QStringLiteral("message"),
                                                           QStringLiteral("Try again later.")}}}});
        click(toggle);
        // Checked without waiting: the controller has to be busy as soon as the click has been
        // delivered.
        QVERIFY(controller->settingsBusy()); // waits for the answer
        QTRY_VERIFY_WITH_TIMEOUT(!controller->settingsBusy(), 15000);
        // Made of the app's own words followed by the message from the fault's body, so it also
        // shows that the service's text reaches the user.
        QTRY_COMPARE(Notifier::instance()->noticeMessage(),
                     QStringLiteral("The gallery was not unpublished: Try again later."));
        QCOMPARE(Notifier::instance()->noticeTitle(), QStringLiteral("Error"));
        QVERIFY(toggle->property("checked").toBool()); // back where the gallery is
        QVERIFY(toggle->isEnabled());
        QVERIFY(controller->isPublished());
        // The switch jumping back is not enough; success must not have been announced either.
        QVERIFY(Notifier::instance()->snackbarMessage() != QStringLiteral("Gallery unpublished"));

        // Accepted: the switch moves and says so.
        service.dev("DELETE", QStringLiteral("faults"));
        click(toggle);
        QTRY_VERIFY(!controller->isPublished());
        QVERIFY(!toggle->property("checked").toBool());
        QTRY_COMPARE(Notifier::instance()->snackbarMessage(),
                     QStringLiteral("Gallery unpublished"));
    }

    void theViewerPagesWithButtonsAndKeysWithinTheList()
    {
        auto *controller = openGallery(stateId("digital_gallery_id"), GalleryTypes::digitalGallery);
        const int count = controller->uploadedImages()->count();
        // With at least three images, the second page is neither the first nor the last.
        QVERIFY(count > 2);
        click(findVisible(QStringLiteral("galleryNavImages")));
        QTRY_COMPARE(controller->selectedNavIndex(), 1);
        QTRY_COMPARE(textOf(QStringLiteral("manageImagesTitle")),
                     QStringLiteral("Manage Images (%1)").arg(count));

        // A tap on the first tile opens the viewer on it.
        QQuickItem *grid = findVisible(QStringLiteral("galleryImagesGrid"));
        QVERIFY(grid);
        QQuickItem *first = nullptr;
        // Retried because the grid may not have created its first tile yet; the call itself can
        // succeed and still give null.
        QTRY_VERIFY(QMetaObject::invokeMethod(grid, "itemAtIndex",
                                              Q_RETURN_ARG(QQuickItem *, first), Q_ARG(int, 0)) &&
                    first);
        click(first);
        QTRY_COMPARE(Navigator::instance()->currentRoute(), viewerRoute());
        waitForPages();
        QCOMPARE(textOf(QStringLiteral("viewerCounter")), QStringLiteral("1 / %1").arg(count));
        QVERIFY(!isEnabled(QStringLiteral("viewerPreviousButton")));
        QVERIFY(isEnabled(QStringLiteral("viewerNextButton")));
        QCOMPARE(textOf(QStringLiteral("viewerZoomText")), QStringLiteral("100%"));
        QVERIFY(!isEnabled(QStringLiteral("viewerZoomOutButton")));

        // There is no change to wait for, so the test gives a wrong page turn 50 ms to happen
        // before it compares the counter again.
        QTest::keyClick(window, Qt::Key_Left); // nothing before the first
        QTest::qWait(50);
        QCOMPARE(textOf(QStringLiteral("viewerCounter")), QStringLiteral("1 / %1").arg(count));
        QTest::keyClick(window, Qt::Key_Right);
        QTRY_COMPARE(textOf(QStringLiteral("viewerCounter")), QStringLiteral("2 / %1").arg(count));
        QVERIFY(isEnabled(QStringLiteral("viewerPreviousButton")));

        // Zoom: buttons in steps of 50 %, at most 500 %; a double tap at 250 % goes back.
        for (int i = 0; i < 3; ++i)
            click(findVisible(QStringLiteral("viewerZoomInButton")));
        QTRY_COMPARE(textOf(QStringLiteral("viewerZoomText")), QStringLiteral("250%"));
        QVERIFY(isEnabled(QStringLiteral("viewerZoomOutButton")));
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier,
                           QPoint(window->width() / 2, window->height() / 2));
        QTRY_COMPARE(textOf(QStringLiteral("viewerZoomText")), QStringLiteral("100%"));
        // Eight steps of 50 lead from 100 to 500. Ten passes are more than enough, and the ones
        // that find the button off skip the click.
        for (int i = 0; i < 10; ++i) {
            QQuickItem *zoomIn = findVisible(QStringLiteral("viewerZoomInButton"));
            if (zoomIn->isEnabled())
                click(zoomIn);
        }
        QTRY_COMPARE(textOf(QStringLiteral("viewerZoomText")), QStringLiteral("500%"));
        // The picture just left stands at 500 %, so 100 % on the other page shows that the zoom
        // does not travel along.
        click(findVisible(QStringLiteral("viewerPreviousButton"))); // a new page starts at 100 %
        QTRY_COMPARE(textOf(QStringLiteral("viewerCounter")), QStringLiteral("1 / %1").arg(count));
        QCOMPARE(textOf(QStringLiteral("viewerZoomText")), QStringLiteral("100%"));

        // Escape closes the viewer.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(Navigator::instance()->currentRoute(), galleryRoute());
        waitForPages();

        // On the last image the next button is off and Right does nothing.
        controller->openImageViewer(controller->uploadedImages(), count - 1);
        QTRY_COMPARE(Navigator::instance()->currentRoute(), viewerRoute());
        waitForPages();
        // arg() replaces both markers with the same number: 12 images give "12 / 12".
        QTRY_COMPARE(textOf(QStringLiteral("viewerCounter")), QStringLiteral("%1 / %1").arg(count));
        QVERIFY(!isEnabled(QStringLiteral("viewerNextButton")));
        QVERIFY(isEnabled(QStringLiteral("viewerPreviousButton")));
        QTest::keyClick(window, Qt::Key_Right);
        QTest::qWait(50);
        QCOMPARE(textOf(QStringLiteral("viewerCounter")), QStringLiteral("%1 / %1").arg(count));
        click(findVisible(QStringLiteral("viewerCloseButton")));
        QTRY_COMPARE(Navigator::instance()->currentRoute(), galleryRoute());
    }

    void theViewerOpensOnTheChosenPicture()
    {
        auto *controller = openGallery(stateId("digital_gallery_id"), GalleryTypes::digitalGallery);
        GalleryImageListModel *images = controller->uploadedImages();
        const int count = images->count();
        // The test goes to row 6 and then to row 7. With at least nine images, row 7 is not yet
        // the last.
        QVERIFY(count > 8);
        click(findVisible(QStringLiteral("galleryNavImages")));
        QQuickItem *grid = nullptr;
        QTRY_VERIFY((grid = findVisible(QStringLiteral("galleryImagesGrid"))));
        // Retried until the grid has built the tile. Being the seventh, it also reveals a viewer
        // that just opens at the start of the list.
        QTRY_VERIFY(tileAt(grid, 6));
        test::saveShot(window, QStringLiteral("grid-on-first-opening"));
        click(tileAt(grid, 6));
        QTRY_COMPARE(Navigator::instance()->currentRoute(), viewerRoute());
        waitForPages();
        // The counter is one ahead of the row, so row 6 reads as 7.
        QCOMPARE(textOf(QStringLiteral("viewerCounter")), QStringLiteral("7 / %1").arg(count));
        // The counter alone could be right while the list stands elsewhere, so the row in the
        // middle and the source of the picture there are checked as well.
        QTRY_COMPARE(shownPage(), 6);
        QTRY_COMPARE(shownPicture(), Utils::imageSource(images->largeUrlAt(6)));
        // The picture itself arrives and decodes (Image.Ready).
        QTRY_COMPARE_WITH_TIMEOUT(shownImage()->property("status").toInt(), 1, 15000);
        test::saveShot(window, QStringLiteral("viewer-opened-on-tile-7"));
        // One step from the chosen picture has to lead to its neighbour, which shows that paging
        // continues from row 6 and not from the start.
        QTest::keyClick(window, Qt::Key_Right);
        QTRY_COMPARE(shownPage(), 7);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(Navigator::instance()->currentRoute(), galleryRoute());
        waitForPages();

        // The window changes size while the viewer opens, and again while it is open.
        for (const QSize &size : {QSize(1280, 800), QSize(1600, 900)}) {
            window->resize(1200, 720);
            // The resize follows at once, before events are processed, so the viewer is still
            // opening when the window's size changes.
            controller->openImageViewer(images, 2);
            window->resize(size);
            QTRY_COMPARE(Navigator::instance()->currentRoute(), viewerRoute());
            waitForPages();
            QTRY_COMPARE(shownPage(), 2);
            QTRY_COMPARE(shownPicture(), Utils::imageSource(images->largeUrlAt(2)));
            // A scroll offset kept from the wider window would point to the wrong page. With pages
            // as wide as the window and no gaps, row 2 starts at 3200 when the window is 1600
            // wide. At a width of 1000 the middle would then be 3200 + 500 = 3700, which is row 3.
            window->resize(1000, 700);
            QTRY_COMPARE(shownPage(), 2);
            QTest::keyClick(window, Qt::Key_Escape);
            QTRY_COMPARE(Navigator::instance()->currentRoute(), galleryRoute());
            waitForPages();
        }
        // Brings back the size with the narrow navigation for the slots that follow.
        window->resize(1200, 720);
    }

    // A gallery whose images could not be loaded says so, and "Try again" loads them.
    void aFailedImageLoadIsNotShownAsAnEmptyGallery()
    {
        // Has to be in place before the gallery is opened, since opening is what loads the images.
        // The pattern does not match events/galleries/, so the record itself can still be fetched.
        service.dev("POST", QStringLiteral("faults"),
                    {{QStringLiteral("path"), QStringLiteral("^/api/v5/events/gallery-images")},
                     {QStringLiteral("status"), 503},
                     {QStringLiteral("body"), QJsonObject{{QStringLiteral("message"),
                                                           QStringLiteral("Try again later.")}}}});
        auto *controller = openGallery(stateId("small_gallery_id"), GalleryTypes::digitalGallery);
        click(findVisible(QStringLiteral("galleryNavImages")));
        QTRY_VERIFY(findVisible(QStringLiteral("imagesLoadFailed")));
        // The text is the service's own message, taken from the body of the fault.
        QCOMPARE(controller->imagesError(), QStringLiteral("Try again later."));
        QCOMPARE(controller->uploadedImages()->count(), 0);

        // Lifted before the button is pressed; otherwise the second attempt would be refused like
        // the first.
        service.dev("DELETE", QStringLiteral("faults"));
        click(findVisible(QStringLiteral("retryImagesButton")));
        QTRY_VERIFY(controller->uploadedImages()->count() > 0);
        QTRY_VERIFY(!findVisible(QStringLiteral("imagesLoadFailed")));
        QCOMPARE(controller->newlyUploadedImages()->count(), 0); // there all along, not new
    }

    // The picker starts in the pictures folder, then where the user last picked from, also
    // after a restart.
    void theFilePickerStartsWhereTheUserWasLast()
    {
        // Makes a QML warning about an undefined name fail this test, even when the visible result
        // looks right.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("is not defined")));
        // Settings outlive the process, so a folder remembered by an earlier run would otherwise
        // decide where the first picker starts.
        QSettings().remove(QStringLiteral("filePicker"));
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        // The standard location need not exist on the machine that runs the test.
        QVERIFY(QDir().mkpath(pictures));
        const QString picked = dir.filePath(QStringLiteral("shoot"));
        QVERIFY(QDir().mkpath(picked));
        QVERIFY(test::writeJpeg(picked + QStringLiteral("/picked.jpg")));

        // Becomes null by itself when the request is destroyed, so the test does not hold on to a
        // dead object.
        QPointer<FilePickRequest> request;
        // The dialog's request is caught from the navigator's signal, so the test can answer it in
        // the user's place. Dialogs without such a request are ignored.
        const auto opened =
            connect(Navigator::instance(), &Navigator::dialogOpened, this,
                    [&request](quint64, const QUrl &, const QVariantMap &properties, int) {
                        if (auto *pick = properties.value("request").value<FilePickRequest *>())
                            request = pick;
                    });
        openGallery(stateId("small_gallery_id"), GalleryTypes::digitalGallery);
        click(findVisible(QStringLiteral("galleryNavUploads")));
        QQuickItem *pick = nullptr;
        QTRY_VERIFY((pick = findVisible(QStringLiteral("pickImagesButton"))));
        QMetaObject::invokeMethod(pick, "clicked");
        QTRY_VERIFY(request);
        QCOMPARE(request->startFolder(), QUrl::fromLocalFile(pictures));
        test::saveShot(window, QStringLiteral("picker-first-opening"));
        // Set up before the files are accepted, because accepting them is what starts the run.
        QSignalSpy finished(uploads(), &GalleryUploadService::runFinished);
        request->accept({QUrl::fromLocalFile(picked + QStringLiteral("/picked.jpg"))});
        QVERIFY(finished.wait(30000));

        // Cleared so that the wait below ends with the second dialog's request and not with the
        // old one.
        request = nullptr;
        QMetaObject::invokeMethod(findVisible(QStringLiteral("pickImagesButton")), "clicked");
        QTRY_VERIFY(request);
        QCOMPARE(request->startFolder(), QUrl::fromLocalFile(picked));
        test::saveShot(window, QStringLiteral("picker-second-opening"));
        // Answers the second dialog without choosing anything, so no further run is started.
        request->reject();
        // The lambda writes to a local variable of this slot, so the connection has to end with
        // it.
        disconnect(opened);

        // What a new start of the program finds.
        FilePickRequest restarted(QStringLiteral("Choose images"), {}, true);
        restarted.setRemembers(FilePickRequest::Remembers::FileFolder);
        QCOMPARE(restarted.startFolder(), QUrl::fromLocalFile(picked));
    }

    void aDropStartsARunAndAnotherGalleryShowsTheBlockedPanel()
    {
        const QString busy = stateId("small_gallery_id");
        auto *controller = openGallery(busy, GalleryTypes::digitalGallery);
        click(findVisible(QStringLiteral("galleryNavUploads")));
        QQuickItem *dropArea = nullptr;
        QTRY_VERIFY((dropArea = findVisible(QStringLiteral("galleryDropArea"))));
        QVERIFY(!findVisible(QStringLiteral("uploadBlockedPanel")));

        // The run waits at its first upload address while the other gallery is looked at.
        service.dev("POST", QStringLiteral("faults"),
                    {{QStringLiteral("path"), QStringLiteral("^/api/v5/events/images/upload/?$")},
                     {QStringLiteral("delay_ms"), 4000}});
        QStringList files;
        for (const QString &name : {QStringLiteral("drop1.jpg"), QStringLiteral("drop2.jpg")}) {
            QVERIFY(test::writeJpeg(dir.filePath(name)));
            files << dir.filePath(name);
        }
        // Plain text under a .png name, dropped along with the two real pictures, to show that one
        // unsuitable file does not stop the others.
        QFile png(dir.filePath(QStringLiteral("logo.png")));
        QVERIFY(png.open(QIODevice::WriteOnly));
        png.write("not a jpeg");
        png.close();
        files << png.fileName();
        dropFiles(dropArea, files);

        QTRY_VERIFY(controller->isUploading());
        // Three files were dropped, but only the two JPEGs are counted; logo.png is sorted out
        // before the upload.
        QTRY_COMPARE(textOf(QStringLiteral("pendingImagesTitle")),
                     QStringLiteral("Uploading Images (2)"));
        QVERIFY(findVisible(QStringLiteral("uploadControls")));
        QCOMPARE(textOf(QStringLiteral("uploadStateText")), QStringLiteral("Uploading..."));

        // The gallery screen is replaced while the run goes on, because the upload service is not
        // tied to the screen that started it.
        openGallery(stateId("digital_gallery_id"), GalleryTypes::digitalGallery);
        click(findVisible(QStringLiteral("galleryNavUploads")));
        QTRY_VERIFY(findVisible(QStringLiteral("uploadBlockedPanel")));
        QVERIFY(!findVisible(QStringLiteral("dragAndDropWidget")));
        QVERIFY(!findVisible(QStringLiteral("uploadControls")));

        // The uploading gallery keeps its drop zone.
        auto *again = openGallery(busy, GalleryTypes::digitalGallery);
        QVERIFY(again->isUploading());
        click(findVisible(QStringLiteral("galleryNavUploads")));
        QTRY_VERIFY(findVisible(QStringLiteral("dragAndDropWidget")));
        QVERIFY(!findVisible(QStringLiteral("uploadBlockedPanel")));

        // Created while the run is still held up. The spy sees only signals sent after its
        // creation, so a run that had already ended would let the wait run out.
        QSignalSpy finished(uploads(), &GalleryUploadService::runFinished);
        QVERIFY(finished.wait(30000));
        QTRY_COMPARE(Notifier::instance()->snackbarTitle(),
                     QStringLiteral("Some files were skipped"));
        QCOMPARE(Notifier::instance()->snackbarMessage(),
                 QStringLiteral("The file is not a supported image type: logo.png"));
        // Counts the two dropped pictures and not the whole gallery, which already held images in
        // an earlier test. The title may follow the end of the run with some delay, hence the
        // retry.
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("uploadedImagesTitle")),
                                  QStringLiteral("Uploaded Images (2)"), 15000);
    }

    // A file the gallery already holds: the panel's last state and the warning say so.
    void aRunWithOnlyADuplicateSaysWhy()
    {
        auto *controller = openGallery(stateId("small_gallery_id"), GalleryTypes::digitalGallery);
        click(findVisible(QStringLiteral("galleryNavUploads")));
        QQuickItem *dropArea = nullptr;
        QTRY_VERIFY((dropArea = findVisible(QStringLiteral("galleryDropArea"))));
        const QString file = dir.filePath(QStringLiteral("twice.jpg"));
        QVERIFY(test::writeJpeg(file));
        // One spy serves both runs: a call to wait() returns on the next runFinished that arrives
        // while it is waiting.
        QSignalSpy finished(uploads(), &GalleryUploadService::runFinished);
        dropFiles(dropArea, {file});
        QVERIFY(finished.wait(30000));
        QTRY_VERIFY(!controller->isUploading());
        // Removes the notice of the first run, so the warning checked below can only come from the
        // second.
        Notifier::instance()->closePlain();

        dropFiles(dropArea, {file});
        // Nothing sent out of one file: the duplicate counts towards the total but not towards the
        // uploads.
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("uploadPanelStatus")),
                                  QStringLiteral("Finished (0/1)"), 30000);
        QCOMPARE(textOf(QStringLiteral("uploadPanelFileName")),
                 QStringLiteral("1 already in the gallery"));
        QCOMPARE(Notifier::instance()->snackbarTitle(), QStringLiteral("Upload Warning"));
        QQuickItem *message = nullptr;
        QTRY_VERIFY((message = findVisible(QStringLiteral("snackbarMessage"))));
        // Once it has slid in, the whole warning is inside the window.
        QTRY_VERIFY(test::sceneRect(message).bottom() <= window->height());
        test::saveShot(window, QStringLiteral("run-end-one-duplicate"));
        // wait() ignores signals that came before it, so this also requires runFinished to arrive
        // after the panel has shown its last state.
        QVERIFY(finished.wait(30000));
        // The warning is not replaced by a count of nothing uploaded.
        QCOMPARE(Notifier::instance()->snackbarTitle(), QStringLiteral("Upload Warning"));
        QCOMPARE(Notifier::instance()->snackbarMessage(),
                 QStringLiteral("File twice.jpg already exists in gallery"));
    }

    // The uploads section watches a folder: its path, what was sent and what waits; stopping
    // forgets the watch.
    void aWatchedFolderShowsWhatWasSentAndStops()
    {
        const QString gallery = stateId("small_gallery_id");
        auto *controller = openGallery(gallery, GalleryTypes::digitalGallery);
        click(findVisible(QStringLiteral("galleryNavUploads")));
        QTRY_VERIFY(findVisible(QStringLiteral("watchFolderButton")));
        QVERIFY(findVisible(QStringLiteral("includeSubFoldersCheck")));

        // A folder of its own, because dir holds pictures from other tests that a watch would find
        // too.
        QTemporaryDir folder;
        // Started through the controller and not by the button, so no folder has to be chosen in a
        // dialog.
        QVERIFY(controller->folderWatch()->watchFolder(folder.path(), false));
        QTRY_VERIFY(findVisible(QStringLiteral("stopWatchingButton")));
        QCOMPARE(textOf(QStringLiteral("watchedFolderText")), folder.path());
        // Written after the watch has begun, so it has to be noticed as a new arrival.
        QVERIFY(test::writeJpeg(folder.filePath(QStringLiteral("watched1.jpg"))));
        // Covers noticing the file and uploading it, hence the long limit.
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("watchSentChip")), QStringLiteral("1 sent"),
                                  20000);
        QCOMPARE(textOf(QStringLiteral("watchWaitingChip")), QStringLiteral("0 waiting"));
        test::saveShot(window, QStringLiteral("uploads-watching"));

        click(findVisible(QStringLiteral("stopWatchingButton")));
        QTRY_VERIFY(findVisible(QStringLiteral("watchFolderButton")));
        // The button's return only shows the screen's view. The watch also has to be gone from the
        // service that runs it and from the stored list.
        QVERIFY(!FolderWatchService::to()->isWatching(gallery));
        QVERIFY(DbController::to()->folderWatches().isEmpty());
    }

    // Last: the second close really closes the window.
    void theWindowsCloseButtonClosesTheViewerBeforeTheApplication()
    {
        auto *controller = openGallery(stateId("small_gallery_id"), GalleryTypes::digitalGallery);
        controller->openImageViewer(controller->uploadedImages(), 0);
        QTRY_COMPARE(Navigator::instance()->currentRoute(), viewerRoute());
        waitForPages();

        // The first close is turned into leaving the viewer: the route goes back to the gallery
        // and the window stays visible.
        window->close();
        QTRY_COMPARE(Navigator::instance()->currentRoute(), galleryRoute());
        QVERIFY(window->isVisible());
        waitForPages();

        // With no viewer open, the same call hides the window for good, and later slots would have
        // nothing to click on.
        window->close();
        QTRY_VERIFY(!window->isVisible());
    }
};

QTEST_MAIN(GalleryUiTest)
#include "GalleryUiTest.moc"
