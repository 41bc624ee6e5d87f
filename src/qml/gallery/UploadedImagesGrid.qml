import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The images that arrived during this visit, with the refresh button that fetches the ones
// uploaded since the last look (its icon turns while a page is being fetched).
ColumnLayout {
    id: root
    objectName: "uploadedImagesGrid"
    required property ManageGalleryController controller
    readonly property var images: controller ? controller.newlyUploadedImages : null
    readonly property bool pageLoading: controller ? controller.isPageLoading : false
    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        Label {
            objectName: "uploadedImagesTitle"
            text: "Uploaded Images (" + (root.images ? root.images.count : 0) + ")"
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: AppTheme.textOnSurface
            textFormat: Text.PlainText
        }
        Item { Layout.fillWidth: true }
        ToolButton {
            id: refresh
            objectName: "refreshUploadedButton"
            implicitWidth: 44
            implicitHeight: 44
            ToolTip.visible: hovered
            ToolTip.text: root.pageLoading ? "Uploading" : "Fetching uploaded images"
            ToolTip.delay: 400
            Accessible.role: Accessible.Button
            Accessible.name: ToolTip.text
            Accessible.onPressAction: clicked()
            onClicked: root.controller.paginateUploadedImages()
            contentItem: MaterialIcon {
                id: refreshIcon
                objectName: "refreshIcon"
                name: "refresh"
                color: "#2196F3"
                size: 30
                // One full turn per second while a page is being fetched.
                RotationAnimation on rotation {
                    running: root.controller && root.controller.paginationAnimating
                    loops: Animation.Infinite
                    from: 0
                    to: 360
                    duration: 1000
                    onStopped: refreshIcon.rotation = 0
                }
            }
        }
    }

    GridView {
        id: grid
        objectName: "uploadedGrid"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        model: root.images
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: Math.max(0, cellHeight)
        Accessible.role: Accessible.List
        Accessible.name: "Uploaded Images"
        ScrollBar.vertical: ScrollBar {}

        readonly property int spacing: 10
        readonly property int columns: Math.max(1, Math.ceil((width + spacing) / (100 + spacing)))
        cellWidth: Math.floor(width / columns)
        cellHeight: cellWidth

        delegate: Item {
            id: cell
            required property int index
            required property string smallUrl
            required property string fileName
            width: grid.cellWidth
            height: grid.cellHeight

            Rectangle {
                objectName: "uploadedTile"
                x: grid.spacing / 2
                y: grid.spacing / 2
                width: grid.cellWidth - grid.spacing
                height: width
                radius: 6
                color: "#EEF0F3"
                clip: true
                Accessible.role: Accessible.Button
                Accessible.name: cell.fileName
                Accessible.onPressAction: root.controller.openImageViewer(root.images, cell.index)

                Image {
                    id: thumbnail
                    anchors.fill: parent
                    source: Utils.imageSource(cell.smallUrl)
                    asynchronous: true
                    fillMode: Image.PreserveAspectCrop
                    sourceSize.width: 120
                    sourceSize.height: 120
                }
                MaterialIcon {
                    anchors.centerIn: parent
                    visible: thumbnail.status === Image.Error || cell.smallUrl.length === 0
                    name: "broken_image"
                    color: "#9E9E9E"
                    size: 32
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.controller.openImageViewer(root.images, cell.index)
                }
            }
        }
    }

    BusyIndicator {
        objectName: "uploadedPageIndicator"
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 40
        Layout.preferredHeight: 40
        visible: root.pageLoading
        running: visible
        Material.accent: AppTheme.progressBlue
    }
}
