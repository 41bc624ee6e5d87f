import QtQuick
import Pivra
import QtQuick.Controls

// A virtualised grid of square thumbnails: only the rows in view and a row or two around them
// exist, and tiles scrolled out are reused, so thousands of pictures scroll as lightly as a few.
// Its delegate is a ThumbnailTile.
// - maxTileWidth: the widest a tile may be; as many columns as that allows (columns, read-only)
// - tileSpacing: the gap between tiles; tileSize (read-only): the side of a tile
// - tileRadius: the corner radius every picture is clipped to
// - cacheRows: rows built beyond the view on each side
// - reorderable: a tile can be dragged to another place (the grid scrolls near its edges); the
//   drop emits moveRequested(from, to), and the model is expected to move the row
// - accessibleName: what a screen reader calls the list
GridView {
    id: grid
    property real maxTileWidth: 200
    property int tileSpacing: Dimens.gap10
    property real tileRadius: Dimens.radius
    property int cacheRows: 2
    property bool reorderable: false
    property string accessibleName
    signal moveRequested(int from, int to)

    readonly property int columns: Math.max(1, Math.ceil((width + tileSpacing) / (maxTileWidth + tileSpacing)))
    readonly property int tileSize: Math.max(1, cellWidth - tileSpacing)
    // The tile being dragged and the place it would go to (-1 while none is).
    property int dragFrom: -1
    property int dropIndex: -1
    // The rounded shape every picture is masked with: one texture for the whole grid.
    readonly property Item tileMask: mask

    cellWidth: Math.floor(width / columns)
    cellHeight: cellWidth
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    pressDelay: 0
    cacheBuffer: Math.max(0, cellHeight * cacheRows)
    reuseItems: true
    highlightFollowsCurrentItem: false
    keyNavigationEnabled: false
    currentIndex: -1
    Accessible.role: Accessible.List
    Accessible.name: accessibleName
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    displaced: Transition { NumberAnimation { properties: "x,y"; duration: 180; easing.type: Easing.OutCubic } }
    move: Transition { NumberAnimation { properties: "x,y"; duration: 180; easing.type: Easing.OutCubic } }

    Rectangle {
        id: mask
        width: grid.tileSize
        height: grid.tileSize
        radius: grid.tileRadius
        visible: false
        layer.enabled: true
    }

    // The row under a point of the view, or -1.
    function rowAt(viewX, viewY) {
        return indexAt(viewX + contentX, viewY + contentY)
    }

    // Called by a dragged tile as it moves: where it would land, and whether to scroll.
    function dragMovedTo(centreX, centreY) {
        const row = rowAt(centreX, centreY)
        if (row >= 0)
            dropIndex = row
        else if (centreY > contentHeight - contentY)
            dropIndex = count - 1
        const edge = Math.min(60, height / 4)
        edgeScroll.step = centreY < edge ? -12 : centreY > height - edge ? 12 : 0
    }
    function dragStarted(row) {
        dragFrom = row
        dropIndex = row
    }
    function dragEnded() {
        const from = dragFrom
        const to = dropIndex
        dragFrom = -1
        dropIndex = -1
        edgeScroll.step = 0
        currentIndex = -1
        if (from >= 0 && to >= 0 && from !== to)
            moveRequested(from, to)
    }

    // Scrolls while a tile is held near the top or bottom edge.
    Timer {
        id: edgeScroll
        property real step: 0
        interval: 16
        repeat: true
        running: grid.dragFrom >= 0 && step !== 0
        onTriggered: {
            const top = grid.originY
            const bottom = Math.max(top, grid.originY + grid.contentHeight - grid.height)
            grid.contentY = Math.max(top, Math.min(bottom, grid.contentY + step))
        }
    }
}
