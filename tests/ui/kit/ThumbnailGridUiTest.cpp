// The kit's thumbnail grid drawn for real (Xvfb, OpenGL) on a 2x screen: pictures decoded at the
// tile's size times the pixel ratio and clipped to round corners; ticks, numbered badges and
// reordering by dragging a tile.

#include "support/LoopbackHttpServer.h"
#include "support/QmlWindow.h"
#include "support/QuickItems.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QBuffer>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(PivraPlugin)

using namespace pivra;

class ThumbnailGridUiTest : public QObject
{
    Q_OBJECT

    QQmlEngine *engine = nullptr;
    QTemporaryDir dir;
    QString picture; // one flat red picture, larger than any tile

    // A grid 420 wide of tiles at most 200 wide: three columns of 130-pixel tiles (cells of 140).
    std::unique_ptr<QQuickWindow> grid(const QByteArray &extra = {})
    {
        return test::qmlWindow(
            engine,
            "property var moves: []\n"
            "property var toggledNames: []\n"
            "ListModel { id: pictures; objectName: 'pictures'\n"
            "  ListElement { file: 'a.jpg'; tick: false; badge: 0 }\n"
            "  ListElement { file: 'b.jpg'; tick: true; badge: 2 }\n"
            "  ListElement { file: 'c.jpg'; tick: false; badge: 0 }\n"
            "  ListElement { file: 'd.jpg'; tick: false; badge: 0 } }\n"
            "ThumbnailGrid { objectName: 'grid'; width: 420; height: 300; model: pictures\n"
            "  reorderable: true\n"
            "  onMoveRequested: (from, to) => { moves = moves.concat([[from, to]]);\n"
            "                                   pictures.move(from, to, 1) }\n"
            "  delegate: ThumbnailTile {\n"
            "    required property string file\n"
            "    required property bool tick\n"
            "    required property int badge\n"
            "    source: Utils.localImageSource('" +
                picture.toUtf8() +
                "'); name: file\n"
                "    selectable: true; checked: tick; badgeNumber: badge\n"
                "    onToggled: toggledNames = toggledNames.concat([name]) } }\n" +
                extra,
            440, 320);
    }
    QList<QQuickItem *> tiles(QQuickWindow *w) const
    {
        return test::visibleItems(w->contentItem(), QStringLiteral("thumbnailTile"));
    }

    static QByteArray png(Qt::GlobalColor color)
    {
        QImage image(300, 300, QImage::Format_RGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    // The colour drawn at the middle of an item.
    static QColor middleOf(QQuickWindow *w, QQuickItem *item)
    {
        return w->grabWindow().pixelColor(
            (test::sceneRect(item).center() * w->devicePixelRatio()).toPoint());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        picture = dir.filePath(QStringLiteral("red.png"));
        QImage red(600, 400, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(picture));
        engine = new QQmlEngine;
        engine->addImportPath(QStringLiteral("qrc:/")); // where the module's qmldir lives (Qt 6.4)
    }

    void cleanupTestCase() { delete engine; }

    void picturesAreDecodedForTheScreenAndClippedRound()
    {
        auto w = grid();
        QVERIFY(w);
        QCOMPARE(w->devicePixelRatio(), 2.0);
        QQuickItem *first = tiles(w.get()).value(0);
        QVERIFY(first);
        QCOMPARE(first->width(), 130.0);
        // Found while it loads, when the tile does not draw it yet.
        auto *image = first->findChild<QQuickItem *>(QStringLiteral("thumbnailImage"));
        QVERIFY(image);
        QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
        QVERIFY(test::findVisible(first, QStringLiteral("thumbnailImage")));
        // The tile's size times the pixel ratio: sharp on the 2x screen.
        QCOMPARE(image->property("sourceSize").toSize(), QSize(260, 260));

        // Drawn: red in the middle, the window's white in the very corner (radius 8).
        QImage shot;
        QTRY_VERIFY(
            (shot = w->grabWindow(),
             shot.pixelColor(test::sceneRect(first).center().toPoint() * 2) == QColor(Qt::red)));
        const QPoint corner = (test::sceneRect(first).topLeft() + QPointF(1, 1)).toPoint() * 2;
        QVERIFY2(shot.pixelColor(corner) != QColor(Qt::red),
                 "the picture is not clipped at its corner");
        const QPoint edge = (test::sceneRect(first).topLeft() + QPointF(65, 1)).toPoint() * 2;
        QCOMPARE(shot.pixelColor(edge), QColor(Qt::red)); // straight along the top edge
    }

    // A tile handed another picture (a reused tile scrolled to another row) never keeps
    // showing the one before while the new one loads, and an answer that comes after the tile
    // moved on is not drawn.
    void aTileShowsOnlyItsOwnPicture()
    {
        test::LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.setHandler([](const test::RawRequest &request) -> std::optional<test::RawResponse> {
            if (request.path == "/late.png")
                return std::nullopt;
            return test::RawResponse{.headers = {{"Content-Type", "image/png"}},
                                     .body = png(Qt::green)};
        });
        auto w = test::qmlWindow(
            engine, "ThumbnailTile { objectName: 'tile'; index: 0; width: 120; height: 120 }", 200,
            200);
        QVERIFY(w);
        QQuickItem *tile = w->findChild<QQuickItem *>(QStringLiteral("tile"));
        QVERIFY(tile);
        tile->setProperty("source", QUrl::fromLocalFile(picture));
        QTRY_COMPARE(middleOf(w.get(), tile), QColor(Qt::red));

        tile->setProperty("source", server.url(QStringLiteral("/late.png")));
        QTRY_VERIFY2(middleOf(w.get(), tile) != QColor(Qt::red),
                     "the reused tile keeps the earlier picture");

        tile->setProperty("source", server.url(QStringLiteral("/green.png")));
        QTRY_COMPARE(middleOf(w.get(), tile), QColor(Qt::green));
        server.answerHeld("/late.png", test::RawResponse{.headers = {{"Content-Type", "image/png"}},
                                                         .body = png(Qt::blue)});
        // The late answer comes (or its request was already dropped); the tile keeps its own.
        QSignalSpy frames(w.get(), &QQuickWindow::frameSwapped);
        for (int i = 0; i < 3; ++i) {
            w->update();
            QVERIFY(frames.wait());
        }
        QCOMPARE(middleOf(w.get(), tile), QColor(Qt::green));
        QCOMPARE(tile->findChild<QObject *>(QStringLiteral("thumbnailImage"))
                     ->property("source")
                     .toUrl(),
                 server.url(QStringLiteral("/green.png")));
    }

    void ticksAndBadgesAreShownAndAnnounced()
    {
        auto w = grid();
        QVERIFY(w);
        const QList<QQuickItem *> shown = tiles(w.get());
        QCOMPARE(shown.size(), 4);
        QQuickItem *second = shown.at(1);
        QVERIFY(test::findVisible(second, QStringLiteral("selectedOverlay")));
        QCOMPARE(test::findVisible(second, QStringLiteral("thumbnailBadge"))
                     ->childItems()
                     .first()
                     ->property("text")
                     .toString(),
                 QStringLiteral("2"));
        QVERIFY(!test::findVisible(shown.at(0), QStringLiteral("thumbnailBadge")));
        QAccessibleInterface *tile = QAccessible::queryAccessibleInterface(second);
        QCOMPARE(tile->text(QAccessible::Name), QStringLiteral("b.jpg"));
        QCOMPARE(tile->text(QAccessible::Description), QStringLiteral("Number 2"));

        QAccessibleInterface *tick = QAccessible::queryAccessibleInterface(
            test::findVisible(shown.at(0), QStringLiteral("thumbnailCheckBox")));
        QCOMPARE(tick->role(), QAccessible::CheckBox);
        QCOMPARE(tick->text(QAccessible::Name), QStringLiteral("Select a.jpg"));
        QVERIFY(!tick->state().checked);
        QVERIFY(QAccessible::queryAccessibleInterface(
                    test::findVisible(second, QStringLiteral("thumbnailCheckBox")))
                    ->state()
                    .checked);
        tick->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_COMPARE(w->property("toggledNames").toStringList(),
                     QStringList{QStringLiteral("a.jpg")});
        // The tick follows the model, which this grid leaves as it was.
        QVERIFY(!tick->state().checked);

        // A click asks once and ticks nothing by itself either.
        QQuickItem *box = test::findVisible(shown.at(2), QStringLiteral("thumbnailCheckBox"));
        QTest::mouseClick(w.get(), Qt::LeftButton, Qt::NoModifier,
                          test::sceneRect(box).center().toPoint());
        QTRY_COMPARE(w->property("toggledNames").toStringList(),
                     (QStringList{QStringLiteral("a.jpg"), QStringLiteral("c.jpg")}));
        QVERIFY(!box->property("checked").toBool());
        QVERIFY(w->property("moves").toList().isEmpty()); // a click on the box is no drag
    }

    void draggingATileAsksToMoveIt()
    {
        auto w = grid();
        QVERIFY(w);
        const QList<QQuickItem *> shown = tiles(w.get());
        QCOMPARE(shown.size(), 4);
        const QPoint from = test::sceneRect(shown.at(0)).center().toPoint();
        const QPoint to = test::sceneRect(shown.at(2)).center().toPoint();
        QTest::mousePress(w.get(), Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(w.get(), from + (to - from) * step / 10, 20);
        QTest::mouseRelease(w.get(), Qt::LeftButton, Qt::NoModifier, to, 20);
        QTRY_COMPARE(w->property("moves").toList().size(), 1);
        QCOMPARE(w->property("moves").toList().first().toList(), (QVariantList{0, 2}));
    }
};

QTEST_MAIN(ThumbnailGridUiTest)
#include "ThumbnailGridUiTest.moc"
