import QtQuick
import Pivra
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import QtQuick.Templates as T

// One square thumbnail of a ThumbnailGrid; use it as the grid's delegate. The picture is decoded
// off the interface thread at the tile's size times the screen's pixel ratio (sharp on a 2x
// screen, never the full file) and clipped to the grid's rounded corners.
// - index: the model row (a delegate gets it from the model)
// - source: the picture's address: see Utils.imageSource (or localImageSource for a local file)
// - name: what a screen reader calls the tile (the file name)
// - selectable: shows the round tick box at the top left; checked: ticked, which also darkens
//   the picture and shows a check mark on it
// - badgeNumber: above 0, a numbered badge at the top right (the order of a client's choice)
// - dimmed: the picture at half opacity (a file being worked on)
// - placeholderIconSize: the grey icon shown while loading and for a picture that failed
// - clicked(): pointer, Return or the screen reader's "Press" action; toggled(): the tick box
// - content: more decorations above the picture (an activity badge)
Item {
    id: root
    required property int index
    property url source
    property string name
    property bool selectable: false
    property bool checked: false
    property int badgeNumber: 0
    property bool dimmed: false
    property real placeholderIconSize: 36
    default property alias decorations: tile.data
    signal clicked()
    signal toggled()

    readonly property ThumbnailGrid grid: GridView.view
    readonly property real tileSize: grid ? grid.tileSize : width
    readonly property bool dragged: mouse.drag.active

    width: grid ? grid.cellWidth : 100
    height: grid ? grid.cellHeight : 100

    // Where the dragged tile would land.
    Rectangle {
        anchors.fill: parent
        anchors.margins: root.grid ? root.grid.tileSpacing / 2 - 3 : 0
        radius: Dimens.radiusTile
        visible: root.grid !== null && root.grid.dragFrom >= 0 && root.grid.dropIndex === root.index
                 && root.grid.dragFrom !== root.index
        color: AppTheme.transparent
        border.width: 3
        border.color: AppTheme.primary
    }

    Item {
        id: tile
        objectName: "thumbnailTile"
        x: root.grid ? root.grid.tileSpacing / 2 : 0
        y: root.grid ? root.grid.tileSpacing / 2 : 0
        width: root.tileSize
        height: root.tileSize
        Accessible.role: Accessible.Button
        Accessible.name: root.name
        Accessible.description: root.badgeNumber > 0 ? "Number " + root.badgeNumber : ""
        Accessible.onPressAction: root.clicked()

        Rectangle {
            anchors.fill: parent
            radius: root.grid ? root.grid.tileRadius : 0
            color: AppTheme.thumbnailFill
        }
        Item {
            id: picture
            objectName: "thumbnailPicture"
            anchors.fill: parent
            opacity: root.dimmed ? 0.5 : 1
            // An image given a new source keeps drawing the old picture until the new one is
            // in: a reused tile would show another row's picture for as long as that takes.
            visible: thumbnail.status === Image.Ready
            layer.enabled: root.grid !== null && root.grid.tileRadius > 0
            layer.effect: OpacityMask { maskSource: root.grid ? root.grid.tileMask : null }
            Image {
                id: thumbnail
                objectName: "thumbnailImage"
                anchors.fill: parent
                source: root.source
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                cache: true
                smooth: true
                sourceSize.width: Math.ceil(root.tileSize * Screen.devicePixelRatio)
                sourceSize.height: Math.ceil(root.tileSize * Screen.devicePixelRatio)
            }
        }
        MaterialIcon {
            anchors.centerIn: parent
            visible: thumbnail.status !== Image.Ready
            name: thumbnail.status === Image.Error || String(root.source).length === 0 ? "broken_image" : "image"
            color: AppTheme.thumbnailIcon
            size: root.placeholderIconSize
        }
        Rectangle {
            objectName: "selectedOverlay"
            anchors.fill: parent
            radius: root.grid ? root.grid.tileRadius : 0
            visible: root.checked
            color: AppTheme.alpha(AppTheme.black, 0.54)
            MaterialIcon {
                anchors.centerIn: parent
                name: "check_circle"
                color: AppTheme.white
                size: 40
            }
        }

        MouseArea {
            id: mouse
            anchors.fill: parent
            cursorShape: drag.active ? Qt.ClosedHandCursor : Qt.PointingHandCursor
            drag.target: root.grid && root.grid.reorderable ? tile : null
            drag.threshold: 8
            preventStealing: root.grid !== null && root.grid.reorderable
            // Keeps this tile alive while it travels.
            onPressed: if (root.grid && root.grid.reorderable) root.grid.currentIndex = root.index
            onClicked: {
                if (root.grid)
                    root.grid.currentIndex = -1
                root.clicked()
            }
        }

        // The round tick box at the top left. A check box underneath, for Qt reports a button's
        // own role whatever Accessible.role says; it never ticks itself: `checked` follows the
        // owner of the selection, which hears of each click through toggled().
        T.CheckBox {
            objectName: "thumbnailCheckBox"
            visible: root.selectable
            x: Dimens.gap8
            y: Dimens.gap8
            width: 24
            height: 24
            checked: root.checked
            nextCheckState: function() { return checkState }
            Accessible.name: "Select " + root.name
            Accessible.onPressAction: clicked()
            Accessible.onToggleAction: clicked()
            onClicked: root.toggled()
            background: Rectangle {
                radius: width / 2
                color: root.checked ? AppTheme.primary : AppTheme.white
                border.width: root.checked ? 0 : 2
                border.color: AppTheme.grey
            }
            contentItem: MaterialIcon {
                visible: root.checked
                name: "check"
                color: AppTheme.white
                size: Dimens.iconMedium
            }
        }

        // The numbered badge at the top right.
        Rectangle {
            objectName: "thumbnailBadge"
            visible: root.badgeNumber > 0
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: Dimens.gap8
            width: Math.max(24, badgeText.implicitWidth + Dimens.gap12)
            height: 24
            radius: height / 2
            color: AppTheme.primary
            border.width: 2
            border.color: AppTheme.white
            Label {
                id: badgeText
                anchors.centerIn: parent
                text: root.badgeNumber
                color: AppTheme.white
                font: AppTextStyle.smallBold
                textFormat: Text.PlainText
            }
        }

        states: State {
            name: "dragging"
            when: mouse.drag.active
            ParentChange { target: tile; parent: root.grid }
            PropertyChanges { target: tile; z: 100; opacity: 0.85; scale: 1.05 }
        }
        onXChanged: if (mouse.drag.active) root.grid.dragMovedTo(x + width / 2, y + height / 2)
        onYChanged: if (mouse.drag.active) root.grid.dragMovedTo(x + width / 2, y + height / 2)
    }

    Connections {
        target: mouse.drag
        function onActiveChanged() {
            if (mouse.drag.active)
                root.grid.dragStarted(root.index)
            else
                root.grid.dragEnded()
        }
    }
}
