/*
 * Finds items by walking the visual tree from a root, and reads, measures or clicks what was
 * found. The lookups all rest on one depth-first walk, and those that take a window start from its
 * content item.
 */
#include "support/QuickItems.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace pivra::test {

namespace {

void collect(QQuickItem *item, const QString &objectName, QList<QQuickItem *> &found)
{
    // An item counts as invisible when a parent is hidden, so leaving out the whole branch misses
    // nothing that can be seen.
    if (!item->isVisible())
        return;
    // Tested before the children, so a parent comes ahead of a matching descendant and is the one
    // findVisible() returns.
    if (item->objectName() == objectName)
        found << item;
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        collect(child, objectName, found);
}

} // namespace

QList<QQuickItem *> visibleItems(QQuickItem *root, const QString &objectName)
{
    QList<QQuickItem *> found;
    if (root)
        collect(root, objectName, found);
    return found;
}

QQuickItem *findVisible(QQuickItem *root, const QString &objectName)
{
    const auto items = visibleItems(root, objectName);
    return items.isEmpty() ? nullptr : items.first();
}

QQuickItem *findVisible(QQuickWindow *window, const QString &objectName)
{
    return window ? findVisible(window->contentItem(), objectName) : nullptr;
}

QString textOf(QQuickItem *root, const QString &objectName)
{
    QQuickItem *item = findVisible(root, objectName);
    return item ? item->property("text").toString()
                : QStringLiteral("<missing %1>").arg(objectName);
}

QString textOf(QQuickWindow *window, const QString &objectName)
{
    // A null window is passed on as a null root, which ends in the "<missing NAME>" text and not
    // in a crash.
    return textOf(window ? window->contentItem() : nullptr, objectName);
}

QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

void click(QQuickItem *item)
{
    // A 100 by 40 item is pressed at its own (50, 20), mapped to the scene because the click is
    // sent to the window.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void waitForPages(QQuickWindow *window)
{
    QQuickItem *pages = window->findChild<QQuickItem *>(QStringLiteral("pages"));
    // A failed check returns from this function only. The test is marked as failed, but the
    // caller's next lines still run.
    QVERIFY(pages);
    QTRY_VERIFY(!pages->property("busy").toBool());
}

void saveShot(QQuickWindow *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("PIVRA_SHOT_DIR");
    if (folder.isEmpty() || !window)
        return;
    QDir().mkpath(folder);
    // Lets slide-ins finish and thumbnails decode (off the interface thread) before the grab.
    QTest::qWait(500);
    window->grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace pivra::test
