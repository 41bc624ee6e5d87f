#pragma once

// Finding and pressing items of a running QML scene by object name. The search walks the
// visual tree, because delegates made by a Repeater or a view are not QObject children of it;
// items inside popups are found too (the overlay sits under the content item).

#include <QList>
#include <QRectF>
#include <QString>

class QQuickItem;
class QQuickWindow;

namespace pivra::test {

// Every visible item with this object name under root (root included), in tree order.
QList<QQuickItem *> visibleItems(QQuickItem *root, const QString &objectName);
// The first of them, or nullptr.
QQuickItem *findVisible(QQuickItem *root, const QString &objectName);
QQuickItem *findVisible(QQuickWindow *window, const QString &objectName);
// The "text" property of the first visible item, or "<missing NAME>" so a comparison says why.
QString textOf(QQuickItem *root, const QString &objectName);
QString textOf(QQuickWindow *window, const QString &objectName);
// The item's rectangle in scene coordinates.
QRectF sceneRect(const QQuickItem *item);
// A left click at the item's centre, through its window.
void click(QQuickItem *item);
// Waits until the page stack has no page sliding in or out, so what a test looks at or clicks
// is in its place. Fails the test when the window has no page stack.
void waitForPages(QQuickWindow *window);
// Saves a picture of the window as NAME.png in the folder named by PIVRA_SHOT_DIR, when that is
// set (run the test under xcb to see what a user sees); does nothing otherwise.
void saveShot(QQuickWindow *window, const QString &name);

} // namespace pivra::test
