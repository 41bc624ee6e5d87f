// The gallery screen's list models and the drop zone's path filter.

#include "app/gallery/DragAndDropWidgetController.h"
#include "app/gallery/GalleryImageListModel.h"
#include "app/gallery/PendingUploadListModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace pivra;

namespace {

// Names follow from the id, so record 3 is "3.jpg" at "/photos/3.jpg" and a test can refer to a
// file by its number.
DbPendingUploads record(qint64 id)
{
    DbPendingUploads r;
    r.id = id;
    r.fileName = QStringLiteral("%1.jpg").arg(id);
    r.filePath = QStringLiteral("/photos/%1.jpg").arg(id);
    r.galleryId = QStringLiteral("g");
    return r;
}

QList<DbPendingUploads> records(std::initializer_list<qint64> ids)
{
    QList<DbPendingUploads> out;
    for (qint64 id : ids)
        out << record(id);
    return out;
}

// Reads the ids through data() and a role, as a view does, so the checks cover what the model
// shows and not how it stores it.
QList<qint64> idsOf(const PendingUploadListModel &model)
{
    QList<qint64> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.data(model.index(row), PendingUploadListModel::RecordIdRole).toLongLong();
    return ids;
}

// Only the small size is filled in, which is why the large URL is expected to be empty later on.
GalleryImage image(const QString &id)
{
    GalleryImage i;
    i.id = id;
    i.fileName = id + QStringLiteral(".jpg");
    Image small;
    small.url = QStringLiteral("http://127.0.0.1/media/") + id;
    i.small = small;
    return i;
}

QStringList idsOf(const GalleryImageListModel &model)
{
    QStringList ids;
    for (int row = 0; row < model.count(); ++row)
        ids << model.imageIdAt(row);
    return ids;
}

} // namespace

// The signal spies are attached after the starting rows or selections are in place, so their
// counts cover just the change being checked.
class GalleryModelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aMovingQueueChangesRowsInsteadOfResetting()
    {
        PendingUploadListModel model;
        model.setRecords(records({1, 2, 3, 4}));
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        // One file sent, two more dropped.
        model.setRecords(records({1, 3, 4, 5, 6}));
        QCOMPARE(idsOf(model), (QList<qint64>{1, 3, 4, 5, 6}));
        QCOMPARE(removed.size(), 1);
        // The arguments of rowsRemoved are the parent, the first row and the last row. Record 2
        // stood in row 1.
        QCOMPARE(removed.first().at(1).toInt(), 1);
        QCOMPARE(inserted.size(), 1);
        // Row numbers count after the removal: 1, 3 and 4 are left in rows 0 to 2, so 5 and 6
        // arrive as one block in rows 3 to 4.
        QCOMPARE(inserted.first().at(1).toInt(), 3);
        QCOMPARE(inserted.first().at(2).toInt(), 4);
        QCOMPARE(reset.size(), 0);

        // Another gallery's queue: a new list altogether.
        model.setRecords(records({9, 1}));
        QCOMPARE(idsOf(model), (QList<qint64>{9, 1}));
        // Dropping rows and adding others at the end cannot turn 1, 3, 4, 5, 6 into 9, 1, because
        // the new id comes before a kept one. The model resets instead.
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.count(), 2);
    }

    void ticksAndTheFileBeingSentAreShownPerRow()
    {
        PendingUploadListModel model;
        model.setRecords(records({1, 2, 3}));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The selection is made of freshly built records, so a row is recognised by its content
        // and not by being the same object.
        model.setSelected(records({2}));
        QCOMPARE(changed.size(), 1);
        QVERIFY(model.data(model.index(1), PendingUploadListModel::SelectedRole).toBool());
        QVERIFY(!model.data(model.index(0), PendingUploadListModel::SelectedRole).toBool());

        // The file being sent is known by its name alone: "3.jpg" is in row 2. An empty name, as
        // set below, means that no row is being sent.
        model.setUploadingFileName(QStringLiteral("3.jpg"));
        QVERIFY(model.data(model.index(2), PendingUploadListModel::UploadingRole).toBool());
        model.setUploadingFileName(QString());
        QVERIFY(!model.data(model.index(2), PendingUploadListModel::UploadingRole).toBool());
        QCOMPARE(model.data(model.index(0), PendingUploadListModel::FileUrlRole).toUrl(),
                 QUrl::fromLocalFile(QStringLiteral("/photos/1.jpg")));
    }

    void imagesAreRemovedInRunsAndMovedToTheirPlace()
    {
        GalleryImageListModel model;
        model.append({image(QStringLiteral("a")), image(QStringLiteral("b")), image(QStringLiteral("c")),
                      image(QStringLiteral("d")), image(QStringLiteral("e"))});
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // The result is the number of images removed, while the view is told about runs of
        // neighbouring rows. Here "e" leaves from row 4 and then "b" and "c" from rows 1 to 2;
        // working from the back keeps the earlier row numbers valid.
        QCOMPARE(model.removeIds({QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("e")}), 3);
        QCOMPARE(removed.size(), 2); // "e", then "b" and "c" together
        QCOMPARE(idsOf(model), (QStringList{QStringLiteral("a"), QStringLiteral("d")}));

        model.append({image(QStringLiteral("f")), image(QStringLiteral("g"))});
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        // The second number is the row where the image ends up: "a" goes from row 0 to row 3 of d,
        // f, g, a. Qt's own beginMoveRows counts the target before the row is taken out, so a move
        // downwards needs one more there.
        model.move(0, 3);
        QCOMPARE(idsOf(model), (QStringList{QStringLiteral("d"), QStringLiteral("f"), QStringLiteral("g"),
                                            QStringLiteral("a")}));
        // Moving up needs no such shift: "g" leaves row 2 and lands in row 0.
        model.move(2, 0);
        QCOMPARE(idsOf(model), (QStringList{QStringLiteral("g"), QStringLiteral("d"), QStringLiteral("f"),
                                            QStringLiteral("a")}));
        QCOMPARE(moved.size(), 2);
        model.move(0, 9); // out of range: nothing
        QCOMPARE(moved.size(), 2);

        GalleryImageSelection selection;
        model.setSelection(&selection);
        selection.toggle(QStringLiteral("f"));
        // After the moves the order is g, d, f, a, so "f" is in row 2.
        QVERIFY(model.data(model.index(2), GalleryImageListModel::SelectedRole).toBool());
        QCOMPARE(model.smallUrlAt(2), QStringLiteral("http://127.0.0.1/media/f"));
        QCOMPARE(model.largeUrlAt(2), QString()); // no large size
    }

    void bothImageListsFollowTheOneSelection()
    {
        GalleryImageSelection selection;
        GalleryImageListModel all;
        GalleryImageListModel recent;
        all.append(
            {image(QStringLiteral("a")), image(QStringLiteral("b")), image(QStringLiteral("c"))});
        recent.append({image(QStringLiteral("c"))});
        // Both lists point to one selection, so a tick made through it shows in each list that
        // holds the image.
        all.setSelection(&selection);
        recent.setSelection(&selection);
        const auto ticked = [](const GalleryImageListModel &model, int row) {
            return model.data(model.index(row), GalleryImageListModel::SelectedRole).toBool();
        };

        QSignalSpy allChanged(&all, &QAbstractItemModel::dataChanged);
        QSignalSpy recentChanged(&recent, &QAbstractItemModel::dataChanged);
        selection.toggle(QStringLiteral("c"));
        QVERIFY(ticked(all, 2) && ticked(recent, 0));
        QCOMPARE(allChanged.size(), 1); // only the row whose tick changed
        // The first argument of dataChanged is the top left index, which names the changed row.
        QCOMPARE(allChanged.first().at(0).toModelIndex().row(), 2);
        QCOMPARE(recentChanged.size(), 1);

        selection.toggle(QStringLiteral("a"));
        // The ids come in the order they were ticked, not in the order of the list.
        QCOMPARE(selection.ids(), (QStringList{QStringLiteral("c"), QStringLiteral("a")}));
        selection.toggle(QStringLiteral("c")); // untick
        QVERIFY(!ticked(all, 2) && !ticked(recent, 0));
        QVERIFY(ticked(all, 0));

        // Deleted images leave the selection; ids that were not ticked change nothing.
        recentChanged.clear();
        selection.remove({QStringLiteral("a"), QStringLiteral("b")});
        QVERIFY(selection.isEmpty());
        QVERIFY(!ticked(all, 0));
        // Image "a" is not in the recent list and "b" was never ticked, so no row there changes
        // and no signal is due.
        QCOMPARE(recentChanged.size(), 0);
    }

    void onlyLocalFilesArePassedOnFromADrop()
    {
        const QList<QUrl> urls{QUrl::fromLocalFile(QStringLiteral("/a/1.jpg")),
                               QUrl(QStringLiteral("https://example.com/2.jpg")),
                               QUrl::fromLocalFile(QStringLiteral("/a/3.PNG"))};
        // The web address is dropped and the other paths keep their order. The ending plays no
        // part here, so "3.PNG" passes with its letter case unchanged.
        QCOMPARE(DragAndDropWidgetController::localPaths(urls),
                 (QStringList{QStringLiteral("/a/1.jpg"), QStringLiteral("/a/3.PNG")}));
        DragAndDropWidgetController zone;
        QSignalSpy selected(&zone, &DragAndDropWidgetController::filesSelected);
        // A drop without a single local file sends no signal at all, while the mixed drop below
        // sends one signal for the whole batch.
        zone.onDropped({QUrl(QStringLiteral("https://example.com/2.jpg"))});
        QCOMPARE(selected.size(), 0);
        zone.onDropped(urls);
        QCOMPARE(selected.size(), 1);
    }
};

QTEST_MAIN(GalleryModelsTest)
#include "GalleryModelsTest.moc"
