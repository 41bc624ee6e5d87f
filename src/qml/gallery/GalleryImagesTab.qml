import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The gallery's images in one card: the count, the selection with its delete button, and a
// grid of thumbnails that can be rearranged by dragging a tile. Only the tiles in view (and a
// row or two around them) exist, and each thumbnail is decoded at the size it is drawn, so a
// gallery of thousands of images scrolls as lightly as a small one.
Item {
    id: root
    objectName: "galleryImagesTab"
    required property ManageGalleryController controller

    readonly property var images: controller ? controller.uploadedImages : null
    readonly property int selectedCount: controller ? controller.selectedImageIds.length : 0

    Rectangle {
        id: card
        anchors.fill: parent
        anchors.margins: 16
        radius: 12
        color: AppTheme.surface
        border.color: Qt.rgba(0, 0, 0, 0.08)

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12

            Label {
                objectName: "manageImagesTitle"
                text: "Manage Images (" + (root.images ? root.images.count : 0) + ")"
                font.pixelSize: 18
                font.weight: Font.Bold
                color: AppTheme.textOnSurface
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
            }

            RowLayout {
                Layout.fillWidth: true
                visible: root.selectedCount > 0
                Label {
                    objectName: "selectedImagesCount"
                    text: root.selectedCount + " Selected"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: AppTheme.textOnSurface
                    textFormat: Text.PlainText
                }
                Item { Layout.fillWidth: true }
                Button {
                    id: deleteButton
                    objectName: "deleteSelectedImagesButton"
                    flat: true
                    text: "Delete"
                    Accessible.name: text
                    Accessible.onPressAction: clicked()
                    onClicked: root.controller.deleteSelectedImages()
                    contentItem: Row {
                        spacing: 6
                        MaterialIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "delete"
                            color: AppTheme.error
                            size: 20
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: deleteButton.text
                            color: AppTheme.error
                            font: AppTextStyle.button
                            textFormat: Text.PlainText
                        }
                    }
                }
            }

            GridView {
                id: grid
                objectName: "galleryImagesGrid"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: root.images
                boundsBehavior: Flickable.StopAtBounds
                pressDelay: 0
                cacheBuffer: Math.max(0, cellHeight * 2)
                reuseItems: true
                highlightFollowsCurrentItem: false
                keyNavigationEnabled: false
                currentIndex: -1
                Accessible.role: Accessible.List
                Accessible.name: "Images"

                // Square tiles at most 200 wide with 10 between them; a cell holds the gap.
                readonly property int spacing: 10
                readonly property int columns: Math.max(1, Math.ceil((width + spacing) / (200 + spacing)))
                cellWidth: Math.floor(width / columns)
                cellHeight: cellWidth
                readonly property int tileSize: Math.max(1, cellWidth - spacing)

                // Dragging: the row taken and the row it would go to.
                property int dragFrom: -1
                property int dropIndex: -1

                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                displaced: Transition { NumberAnimation { properties: "x,y"; duration: 180; easing.type: Easing.OutCubic } }
                move: Transition { NumberAnimation { properties: "x,y"; duration: 180; easing.type: Easing.OutCubic } }

                function rowAt(viewX, viewY) {
                    return indexAt(viewX + contentX, viewY + contentY)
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

                delegate: Item {
                    id: cell
                    required property int index
                    required property string imageId
                    required property string fileName
                    required property string smallUrl
                    required property bool selected

                    width: grid.cellWidth
                    height: grid.cellHeight

                    // Where the dragged tile would land.
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: grid.spacing / 2 - 3
                        radius: 10
                        visible: grid.dragFrom >= 0 && grid.dropIndex === cell.index && grid.dragFrom !== cell.index
                        color: "transparent"
                        border.width: 3
                        border.color: AppTheme.primary
                    }

                    Item {
                        id: tile
                        objectName: "galleryImageTile"
                        x: grid.spacing / 2
                        y: grid.spacing / 2
                        width: grid.tileSize
                        height: grid.tileSize
                        // A button for screen readers: pressing it opens the image, as a click does.
                        Accessible.role: Accessible.Button
                        Accessible.name: cell.fileName
                        Accessible.onPressAction: root.controller.openImageViewer(root.images, cell.index)

                        Rectangle {
                            id: frame
                            anchors.fill: parent
                            radius: 8
                            color: "#EEF0F3"
                            clip: true

                            Image {
                                id: thumbnail
                                anchors.fill: parent
                                source: Utils.imageSource(cell.smallUrl)
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: true
                                cache: true
                                smooth: true
                                sourceSize.width: grid.tileSize
                                sourceSize.height: grid.tileSize
                            }
                            MaterialIcon {
                                anchors.centerIn: parent
                                visible: thumbnail.status !== Image.Ready
                                name: thumbnail.status === Image.Error || cell.smallUrl.length === 0 ? "broken_image" : "image"
                                color: "#B0B5BD"
                                size: 36
                            }
                            Rectangle {
                                objectName: "selectedOverlay"
                                anchors.fill: parent
                                visible: cell.selected
                                color: Qt.rgba(0, 0, 0, 0.54)
                                MaterialIcon {
                                    anchors.centerIn: parent
                                    name: "check_circle"
                                    color: AppTheme.white
                                    size: 40
                                }
                            }
                        }

                        MouseArea {
                            id: mouse
                            anchors.fill: parent
                            cursorShape: drag.active ? Qt.ClosedHandCursor : Qt.PointingHandCursor
                            drag.target: tile
                            drag.threshold: 8
                            preventStealing: true
                            onPressed: grid.currentIndex = cell.index // keeps this tile alive while it travels
                            onClicked: {
                                grid.currentIndex = -1
                                root.controller.openImageViewer(root.images, cell.index)
                            }
                        }

                        // The circular tick at the top left.
                        AbstractButton {
                            objectName: "imageCheckBox"
                            x: 8
                            y: 8
                            width: 24
                            height: 24
                            Accessible.role: Accessible.CheckBox
                            Accessible.name: "Select " + cell.fileName
                            Accessible.checkable: true
                            Accessible.checked: cell.selected
                            Accessible.onPressAction: clicked()
                            onClicked: root.controller.toggleImageSelection(cell.imageId)
                            background: Rectangle {
                                radius: width / 2
                                color: cell.selected ? AppTheme.primary : AppTheme.white
                                border.width: cell.selected ? 0 : 2
                                border.color: "#9E9E9E"
                            }
                            contentItem: MaterialIcon {
                                visible: cell.selected
                                name: "check"
                                color: AppTheme.white
                                size: 18
                            }
                        }

                        states: State {
                            name: "dragging"
                            when: mouse.drag.active
                            ParentChange { target: tile; parent: grid }
                            PropertyChanges { target: tile; z: 100; opacity: 0.85; scale: 1.05 }
                        }

                        function updateDrop() {
                            if (!mouse.drag.active)
                                return
                            const cx = x + width / 2
                            const cy = y + height / 2
                            const row = grid.rowAt(cx, cy)
                            if (row >= 0)
                                grid.dropIndex = row
                            else if (cy > grid.contentHeight - grid.contentY)
                                grid.dropIndex = grid.count - 1
                            const edge = Math.min(60, grid.height / 4)
                            edgeScroll.step = cy < edge ? -12 : cy > grid.height - edge ? 12 : 0
                        }
                        onXChanged: updateDrop()
                        onYChanged: updateDrop()
                    }

                    Connections {
                        target: mouse.drag
                        function onActiveChanged() {
                            if (mouse.drag.active) {
                                grid.dragFrom = cell.index
                                grid.dropIndex = cell.index
                                return
                            }
                            const from = grid.dragFrom
                            const to = grid.dropIndex
                            grid.dragFrom = -1
                            grid.dropIndex = -1
                            edgeScroll.step = 0
                            if (from >= 0 && to >= 0 && from !== to)
                                root.controller.reorderImages(from, to)
                            grid.currentIndex = -1
                        }
                    }
                }
            }

            BusyIndicator {
                objectName: "imagesPageIndicator"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                visible: root.controller && root.controller.isPageLoading
                running: visible
                Material.accent: AppTheme.progressBlue
            }
        }
    }
}
