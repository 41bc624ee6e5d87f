// The "Photo Selections" section in the real root window against the stand-in service: the
// numbered tiles in the client's order, the lock switch that moves only when the service took
// the change, and the maximum field. With PIVRA_SHOT_DIR set, it also saves what it shows.

#include "app/gallery/ManageGalleryController.h"
#include "app/kit/AppDialogs.h"
#include "app/kit/Notifier.h"
#include "app/kit/Utils.h"
#include "app/navigation/Navigator.h"
#include "app/selections/PhotoSelectionController.h"
#include "core/Registry.h"
#include "data/auth/TokenStorage.h"
#include "services/transfers/FileDownloadService.h"
#include "services/transfers/PhotoCopyService.h"
#include "support/QuickItems.h"
#include "support/ServiceProcess.h"
#include "support/TaskWait.h"
#include "support/app/AppUnderTest.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QtQml/qqmlextensionplugin.h>

// The QML module is linked statically, so its plugin class has to be named here; without the
// reference the linker may drop it and the window's QML would not load.
Q_IMPORT_QML_PLUGIN(PivraPlugin)

using namespace pivra;

// One service process, one window and one gallery serve all the tests, so what a test changes in
// the service stays for the next. The lock test therefore ends unlocked, while the maximum stays
// at 250 once the field test has saved it.
class SelectionsUiTest : public QObject
{
    Q_OBJECT

    test::ServiceProcess service;
    // Filled by the sign-in in initTestCase. The same token is stored for the app, so the direct
    // requests made here and the window act for one account.
    QString access;
    QString galleryId;
    QQmlApplicationEngine *engine = nullptr;
    QQuickWindow *window = nullptr;
    // Holds the originals, copies and downloads of the folder test, and is removed with the test
    // object.
    QTemporaryDir dir;
    // How the folder prompts are answered: each confirmation with "Ok", each picker with the
    // next folder of this list.
    QStringList pickedFolders;
    // Local paths handed to the replaced opener, in order. The tests look at the last one to see
    // which folder the app wanted to show.
    QStringList openedFolders;

    QQuickItem *findVisible(const QString &objectName) const
    {
        return test::findVisible(window, objectName);
    }
    void waitForPages() { test::waitForPages(window); }
    void shoot(const QString &name) { test::saveShot(window, name); }

    // Scrolls the section so that the item shows in the middle of it.
    void scrollTo(QQuickItem *item)
    {
        // The item can sit at any depth inside the section, so the search climbs its visual
        // parents to the nearest Flickable. The type is matched by class name because Qt keeps its
        // C++ header private.
        QQuickItem *scroller = item->parentItem();
        while (scroller && !scroller->inherits("QQuickFlickable"))
            scroller = scroller->parentItem();
        // A failed check returns from this helper only; the calling test goes on to its next line,
        // already marked as failed.
        QVERIFY(scroller);
        // Measured against the content item, the position does not depend on how far the section
        // is scrolled at the moment.
        auto *contentItem = scroller->property("contentItem").value<QQuickItem *>();
        const qreal y = item->mapToItem(contentItem, QPointF(0, 0)).y();
        // The furthest the section can scroll; 0 when the content is shorter than the view, which
        // keeps the bounds below in order.
        const qreal bottom =
            qMax(0.0, scroller->property("contentHeight").toReal() - scroller->height());
        // With a view 600 high and content 2000 high, an item at 1000 scrolls to 700, one at 100
        // stays at 0 and one at 1900 stops at 1400.
        scroller->setProperty("contentY", qBound(0.0, y - scroller->height() / 2, bottom));
        QTRY_VERIFY(!scroller->property("moving").toBool());
    }

    // Scrolls the section so that the item shows, then clicks it.
    void scrollToAndClick(const QString &objectName)
    {
        QQuickItem *item = findVisible(objectName);
        QVERIFY(item);
        scrollTo(item);
        // The button's clicked signal, as its screen reader press action emits it.
        QVERIFY(QMetaObject::invokeMethod(item, "clicked"));
    }

    // Opens the selection gallery's "Photo Selections" section and waits until it has loaded.
    PhotoSelectionController *openSelections()
    {
        // Each test starts from the splash route alone, so the screens the previous test left open
        // are not underneath the new gallery.
        Navigator::instance()->offAllNamed(QStringLiteral("/splash"));
        const auto reply = service.request(
            "GET",
            service.baseUrl().resolved(QUrl(QStringLiteral("events/galleries/%1/").arg(galleryId))),
            {}, access.toUtf8());
        // The gallery is fetched anew on each call, so the screen opens with what the service
        // holds now and not with a copy from an earlier test.
        ManageGalleryController::openGallery(Gallery::fromJson(reply.json.object()),
                                             GalleryTypes::photoSelectionGallery);
        auto *gallery = ServiceRegistry::instance().find<ManageGalleryController>();
        PhotoSelectionController *selections = nullptr;
        // QTRY_VERIFY leaves its function with a plain return, which would not compile in one that
        // returns a pointer, hence the lambda. When a wait fails the lambda ends early, and the
        // caller gets null if the controller had not been found yet.
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(!gallery->isLoading(), 30000);
            waitForPages();
            // The section's controller is looked up only after this selection, under the gallery
            // id as its tag, so the wait for its registration has to come before find.
            gallery->onNavItemSelected(4);
            QTRY_VERIFY(
                ServiceRegistry::instance().isRegistered<PhotoSelectionController>(galleryId));
            selections = ServiceRegistry::instance().find<PhotoSelectionController>(galleryId);
            QTRY_VERIFY_WITH_TIMEOUT(!selections->isLoading(), 30000);
            QTRY_VERIFY(findVisible(QStringLiteral("selectedImagesHeader")));
        }();
        return selections;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(service.start(), qPrintable(service.errorText()));
        const QJsonObject state = service.dev("GET", QStringLiteral("state")).json.object();
        galleryId = state.value(QStringLiteral("photo_selection_gallery_id")).toString();
        // The app is pointed at the service, and the tokens are stored, before the window is
        // created, so the first screen already starts with both.
        test::useService(service);

        QString refresh;
        std::tie(access, refresh) = service.signIn();
        QVERIFY(!access.isEmpty());
        test::waitForTask(TokenStorage().saveTokens(access, refresh));

        // A client picks 30 images (the limit raised first: the seed allows 30 in all).
        service.request(
            "POST",
            service.baseUrl().resolved(
                QUrl(QStringLiteral("events/gallery-selection/%1/max-count/").arg(galleryId))),
            {{QStringLiteral("count"), 100}}, access.toUtf8());
        // A limit of 100 asks for the images in one page; the picks below need at least 40 ids to
        // reach their full number.
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("gallery_id"), galleryId);
        query.addQueryItem(QStringLiteral("limit"), QStringLiteral("100"));
        QUrl imagesUrl = service.baseUrl().resolved(QUrl(QStringLiteral("events/gallery-images")));
        imagesUrl.setQuery(query);
        QStringList ids;
        for (const QJsonValue &image : service.request("GET", imagesUrl, {}, access.toUtf8())
                                           .json.object()
                                           .value("results")
                                           .toArray())
            ids << image.toObject().value(QStringLiteral("id")).toString();
        // mid(10, 30) takes the 11th to the 40th id, so the picks do not begin with the gallery's
        // first image. The status is checked here because the tests below count on these picks.
        QCOMPARE(
            service
                .dev("POST", QStringLiteral("galleries/%1/selections").arg(galleryId),
                     {{QStringLiteral("image_ids"), QJsonArray::fromStringList(ids.mid(10, 30))}})
                .status,
            200);

        engine = new QQmlApplicationEngine;
        window = test::showAppWindow(*engine);
        QVERIFY(window);

        test::openStartScreenOnly();
        waitForPages();

        // Answers prompts as they open, since the tests have no hand free while a flow waits for
        // one. The answer is queued so that the navigator finishes opening the dialog first, and
        // the QPointer turns null if the request is gone by then, in which case neither branch
        // runs.
        connect(Navigator::instance(), &Navigator::dialogOpened, this,
                [this](quint64, const QUrl &, const QVariantMap &properties, int) {
                    QObject *request = properties.value("request").value<QObject *>();
                    QMetaObject::invokeMethod(
                        this,
                        [this, request = QPointer<QObject>(request)] {
                            // A picker takes the first remaining folder, so a test must fill
                            // pickedFolders, in the order of the prompts, before it presses the
                            // button; takeFirst may not be called on an empty list.
                            if (auto *dialog = qobject_cast<DialogRequest *>(request))
                                dialog->choosePositive();
                            else if (auto *pick = qobject_cast<FilePickRequest *>(request))
                                pick->accept({QUrl::fromLocalFile(pickedFolders.takeFirst())});
                        },
                        Qt::QueuedConnection);
                });
        // Takes the place of opening a folder on the desktop: the path is noted and true tells the
        // app that it worked.
        Utils::setOpener([this](const QUrl &url) {
            openedFolders << url.toLocalFile();
            return true;
        });
    }

    // Runs after each test, a failing one included, so a fault set in one test cannot slow down or
    // break the requests of the next.
    void cleanup() { service.dev("DELETE", QStringLiteral("faults")); }

    void cleanupTestCase()
    {
        // The engine goes before the registry is cleared, because its QML objects still use the
        // controllers and services registered there.
        delete engine;
        ServiceRegistry::instance().clear();
    }

    void theTilesAreNumberedInTheClientsOrder()
    {
        PhotoSelectionController *selections = openSelections();
        // The 30 picks made in initTestCase are the least to expect; the gallery may hold
        // selections besides them, so the rest of the test works with the real total.
        const int total = int(selections->selectedImages().size());
        QVERIFY(total >= 30);
        QCOMPARE(test::textOf(window, QStringLiteral("selectedImagesHeader")),
                 QStringLiteral("Selected Images (%1)").arg(selections->selectedImagesCount()));
        QVERIFY(!findVisible(QStringLiteral("noSelections")));

        QQuickItem *grid = findVisible(QStringLiteral("selectedImagesGrid"));
        QVERIFY(grid);
        // The grid's count covers the whole list, while tiles exist only for the part it has laid
        // out. That is why the loop below goes by each tile's own index.
        QTRY_COMPARE(grid->property("count").toInt(), total);
        // Every tile that exists shows its place in the list and the file at that place. The
        // tiles come with the grid's next layout, after its count.
        QTRY_VERIFY(!test::visibleItems(grid, QStringLiteral("thumbnailTile")).isEmpty());
        const QList<QQuickItem *> tiles = test::visibleItems(grid, QStringLiteral("thumbnailTile"));
        for (QQuickItem *tile : tiles) {
            // The tile is a child of the grid's delegate, and index, badgeNumber and name are read
            // from the delegate.
            QQuickItem *delegate = tile->parentItem();
            const int index = delegate->property("index").toInt();
            // The index counts from 0 and the badge from 1, so the first tile shows 1.
            QCOMPARE(delegate->property("badgeNumber").toInt(), index + 1);
            QCOMPARE(delegate->property("name").toString(),
                     *selections->selectedImages().at(index).imageDetails.fileName);
        }
        shoot(QStringLiteral("selections-top"));
    }

    void theLockSwitchMovesOnlyWhenTheServiceTookTheChange()
    {
        PhotoSelectionController *selections = openSelections();
        QQuickItem *lock = findVisible(QStringLiteral("lockSwitch"));
        QVERIFY(lock);
        QVERIFY(!lock->property("checked").toBool());

        // Lock requests fail with 503 from here until the fault is deleted further down.
        service.dev(
            "POST", QStringLiteral("faults"),
            {{QStringLiteral("path"), QStringLiteral("/lock/$")}, {QStringLiteral("status"), 503}});
        test::click(lock);
        // Right after the click this wait can pass before the request has begun. The wait for the
        // failure message is what shows that the attempt is over, so the switch is checked only
        // after it.
        QTRY_VERIFY_WITH_TIMEOUT(!selections->settingsBusy(), 15000);
        QTRY_COMPARE(Notifier::instance()->snackbarMessage(),
                     QStringLiteral("Failed to update lock status"));
        // Both the switch and the controller must still say unlocked: the click alone may not flip
        // the switch ahead of the service's answer.
        QVERIFY(!lock->property("checked").toBool());
        QVERIFY(!selections->isLocked());

        service.dev("DELETE", QStringLiteral("faults"));
        test::click(lock);
        QTRY_VERIFY(selections->isLocked());
        QVERIFY(lock->property("checked").toBool());
        QTRY_COMPARE(Notifier::instance()->snackbarMessage(), QStringLiteral("Gallery locked"));
        // Unlocks again, so the gallery is left as this test found it.
        test::click(lock);
        QTRY_VERIFY(!selections->isLocked());
    }

    void theMaximumFieldFeedsTheController()
    {
        PhotoSelectionController *selections = openSelections();
        QQuickItem *field = findVisible(QStringLiteral("maxSelectionsField"));
        QVERIFY(field);
        QCOMPARE(field->property("text").toString(), selections->maxSelectionsText());
        // However the text got there (here: set from outside, as assistive tools do).
        field->setProperty("text", QStringLiteral("250"));
        // Compared without waiting: the new text has to reach the controller at once, because the
        // save button is pressed next and must send 250.
        QCOMPARE(selections->maxSelectionsText(), QStringLiteral("250"));
        test::click(findVisible(QStringLiteral("saveMaxSelections")));
        // The typed text and the saved maximum are separate values; maxSelections follows once the
        // save has gone through.
        QTRY_COMPARE(selections->maxSelections(), 250);
        QTRY_COMPARE(Notifier::instance()->snackbarMessage(),
                     QStringLiteral("Maximum selections updated to 250"));
        shoot(QStringLiteral("selections-saved"));
    }

    void findAndDownloadThroughTheFolderPrompts()
    {
        PhotoSelectionController *selections = openSelections();
        // The names in list order are the yardstick for the whole test: the first 20 become files,
        // the rest must be reported as missing, and downloads are checked against them.
        const QStringList names = selections->buildSelectedImageFileNames();
        const int total = int(names.size());

        // 20 of the originals are on the disk, named in other letter case.
        const QString originals = dir.filePath(QStringLiteral("originals"));
        QDir().mkpath(originals);
        // Each name gets the other case, such as "img_1.jpg" for "IMG_1.JPG" and "A.JPG" for
        // "a.jpg", so the search finds them only if it ignores case.
        for (const QString &name : names.mid(0, 20)) {
            QFile file(
                QDir(originals).filePath(name.toLower() == name ? name.toUpper() : name.toLower()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("original bytes");
        }
        const QString copies = dir.filePath(QStringLiteral("copies"));
        // The first prompt asks where the originals are, the second where the copies go.
        pickedFolders = {originals, copies};
        auto *copy = ServiceRegistry::instance().find<PhotoCopyService>();
        scrollToAndClick(QStringLiteral("findInSystem"));
        // Waiting for the start first matters: a wait for the end alone would pass before the
        // copying has begun.
        QTRY_VERIFY(copy->isCopying());
        QTRY_VERIFY_WITH_TIMEOUT(!copy->isCopying(), 30000);
        QCOMPARE(QDir(copies).entryList(QDir::Files).size(), 20);
        QCOMPARE(openedFolders.last(), copies);
        QTRY_COMPARE(Notifier::instance()->noticeTitle(), QStringLiteral("Copy Complete"));
        QCOMPARE(Notifier::instance()->noticeMessage(), QStringLiteral("Copied 20 files"));
        // The section lists the picks that were not on the disk, ready to copy.
        QCOMPARE(selections->notFoundNames(), names.mid(20));
        // With 30 selections and 20 files found, the message speaks of 10 missing names.
        scrollToAndClick(QStringLiteral("copyNotFoundNames"));
        QTRY_COMPARE(Notifier::instance()->snackbarMessage(),
                     QStringLiteral("%1 missing file names copied to clipboard").arg(total - 20));
        shoot(QStringLiteral("find-report"));
        scrollTo(findVisible(QStringLiteral("selectionExports")));
        shoot(QStringLiteral("export-buttons"));

        // Download All, slowed down so that the panel shows; cancelled on the fourth file.
        service.dev("POST", QStringLiteral("faults"),
                    {{QStringLiteral("path"), QStringLiteral("^/media/")},
                     {QStringLiteral("delay_ms"), 150},
                     {QStringLiteral("count"), 1000}});
        const QString downloads = dir.filePath(QStringLiteral("downloads"));
        pickedFolders = {downloads};
        auto *download = ServiceRegistry::instance().find<FileDownloadService>();
        scrollToAndClick(QStringLiteral("downloadAll"));
        // Three files done out of at least 30 leaves the download well under way, so the panel is
        // there to be seen and closed.
        QTRY_VERIFY_WITH_TIMEOUT(download->hasDownloadProgress() &&
                                     download->downloadProgressOrEmpty().current() >= 3,
                                 30000);
        QTRY_VERIFY(findVisible(QStringLiteral("downloadProgressPanel")));
        shoot(QStringLiteral("download-panel"));
        // Closing the panel cancels the download, which the next wait confirms.
        test::click(findVisible(QStringLiteral("downloadPanelClose")));
        QTRY_VERIFY_WITH_TIMEOUT(!download->isDownloading(), 15000);
        QVERIFY(!findVisible(QStringLiteral("downloadProgressPanel")));
        // Hidden files are listed too, so a temporary file with a leading dot would also be caught
        // by the name check below.
        const QStringList partial = QDir(downloads).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(partial.size() >= 3 && partial.size() < total, qPrintable(partial.join(", ")));
        for (const QString &name : partial)
            QVERIFY2(names.contains(name), qPrintable(name)); // no half-written file left
        // The folder is opened after a cancelled download as well.
        QCOMPARE(openedFolders.last(), downloads);

        // Again, to the end: every selection arrives.
        service.dev("DELETE", QStringLiteral("faults"));
        // A fresh folder, so files left from the cancelled run cannot count towards the total.
        const QString all = dir.filePath(QStringLiteral("all"));
        pickedFolders = {all};
        scrollToAndClick(QStringLiteral("downloadAll"));
        QTRY_VERIFY(download->isDownloading());
        QTRY_VERIFY_WITH_TIMEOUT(!download->isDownloading(), 60000);
        // The number of files equals the number of selections only if none is missing and none has
        // overwritten another.
        QCOMPARE(QDir(all).entryList(QDir::Files).size(), total);
    }
};

QTEST_MAIN(SelectionsUiTest)
#include "SelectionsUiTest.moc"
