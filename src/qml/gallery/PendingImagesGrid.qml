import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The files waiting in the upload queue: previews of the local files, decoded small (120 × 120)
// in the background, never at full size. A tick marks files to remove from the queue; the file
// being sent is dimmed and carries a small moving arrow.
ColumnLayout {
    id: root
    objectName: "pendingImagesGrid"
    required property ManageGalleryController controller
    readonly property var pending: controller ? controller.pendingUploads : null
    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        Label {
            objectName: "pendingImagesTitle"
            text: "Uploading Images (" + (root.pending ? root.pending.count : 0) + ")"
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: AppTheme.textOnSurface
            textFormat: Text.PlainText
        }
        Item { Layout.fillWidth: true; Layout.preferredHeight: 32 }
        Button {
            id: deletePending
            objectName: "deletePendingButton"
            visible: root.controller && root.controller.selectedPendingCount > 0
            text: "Delete"
            highlighted: true
            Material.background: AppTheme.error
            Material.foreground: AppTheme.white
            topInset: 0
            bottomInset: 0
            implicitHeight: 32
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: root.controller.deleteSelectedPendingUploads()
            contentItem: Row {
                spacing: 4
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "delete"
                    color: AppTheme.white
                    size: 16
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: deletePending.text
                    color: AppTheme.white
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    textFormat: Text.PlainText
                }
            }
        }
    }

    // Files that cannot be sent now: missing on disk (kept until they are back) or refused by
    // the service. Each tile says which; they can be removed in one go.
    RowLayout {
        objectName: "unavailableUploadsRow"
        Layout.fillWidth: true
        visible: root.pending && (root.pending.missingCount + root.pending.failedCount) > 0
        spacing: 8
        MaterialIcon {
            Layout.alignment: Qt.AlignVCenter
            name: "warning"
            color: "#E65100"
            size: 18
        }
        Label {
            objectName: "unavailableUploadsText"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: root.pending ? root.unavailableText(root.pending.missingCount, root.pending.failedCount) : ""
            elide: Text.ElideRight
            font.pixelSize: 12
            color: AppTheme.textOnSurface
            textFormat: Text.PlainText
        }
        Button {
            objectName: "removeUnavailableButton"
            Layout.alignment: Qt.AlignVCenter
            text: "Remove them"
            flat: true
            implicitHeight: 32
            topInset: 0
            bottomInset: 0
            Accessible.name: "Remove missing and failed files from the queue"
            Accessible.onPressAction: clicked()
            onClicked: root.controller.removeUnavailablePendingUploads()
        }
    }

    function unavailableText(missing, failed) {
        const parts = []
        if (missing > 0)
            parts.push(missing === 1 ? "1 file is missing" : missing + " files are missing")
        if (failed > 0)
            parts.push(failed === 1 ? "1 file was refused by the service" : failed + " files were refused by the service")
        return parts.join(", ") + "."
    }

    // Holds the card's remaining height while the queue is empty.
    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: !grid.visible
    }

    GridView {
        id: grid
        objectName: "pendingGrid"
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: root.pending && root.pending.count > 0
        clip: true
        model: root.pending
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: Math.max(0, cellHeight)
        Accessible.role: Accessible.List
        Accessible.name: "Uploading Images"
        ScrollBar.vertical: ScrollBar {}

        readonly property int spacing: 10
        readonly property int columns: Math.max(1, Math.ceil((width + spacing) / (100 + spacing)))
        cellWidth: Math.floor(width / columns)
        cellHeight: cellWidth

        delegate: Item {
            id: cell
            required property int index
            required property var recordId
            required property string fileName
            required property url fileUrl
            required property bool selected
            required property bool uploading
            required property string filePath
            required property bool missing
            required property string failure
            readonly property string problem: missing ? "Missing: " + filePath
                                             : failure.length > 0 ? "Failed: " + failure : ""
            width: grid.cellWidth
            height: grid.cellHeight

            Rectangle {
                id: card
                objectName: "pendingTile"
                x: grid.spacing / 2
                y: grid.spacing / 2
                width: grid.cellWidth - grid.spacing
                height: width
                radius: 6
                color: "#EEF0F3"
                clip: true
                Accessible.role: Accessible.CheckBox
                Accessible.name: cell.fileName
                Accessible.checkable: true
                Accessible.checked: cell.selected
                Accessible.description: cell.problem
                Accessible.onToggleAction: root.controller.togglePendingUploadSelection(cell.recordId)

                Image {
                    id: preview
                    anchors.fill: parent
                    source: cell.fileUrl
                    asynchronous: true
                    fillMode: Image.PreserveAspectCrop
                    sourceSize.width: 120
                    sourceSize.height: 120
                    opacity: cell.selected || cell.uploading ? 0.5 : 1.0
                }
                MaterialIcon {
                    anchors.centerIn: parent
                    visible: preview.status === Image.Error
                    name: "broken_image"
                    color: "#9E9E9E"
                    size: 40
                }
                // Missing or refused: a band that says so; the path or the reason on hover.
                Rectangle {
                    objectName: "pendingProblemBand"
                    visible: cell.problem.length > 0
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 24
                    color: cell.missing ? Qt.rgba(0.90, 0.32, 0, 0.9) : Qt.rgba(0.69, 0, 0.13, 0.9)
                    Label {
                        anchors.centerIn: parent
                        text: cell.missing ? "Missing" : "Failed"
                        color: AppTheme.white
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        textFormat: Text.PlainText
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.controller.togglePendingUploadSelection(cell.recordId)
                    ToolTip.visible: containsMouse && cell.problem.length > 0
                    ToolTip.text: cell.problem
                    ToolTip.delay: 300
                }
                CheckBox {
                    objectName: "pendingCheckBox"
                    x: 0
                    y: 0
                    padding: 0
                    checked: cell.selected
                    Material.accent: AppTheme.primary
                    Accessible.name: "Select " + cell.fileName
                    onToggled: {
                        root.controller.togglePendingUploadSelection(cell.recordId)
                        checked = Qt.binding(() => cell.selected)
                    }
                }
                // The file being sent: a small looping arrow in the bottom right corner.
                Rectangle {
                    objectName: "uploadingAnimation"
                    visible: cell.uploading
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 2
                    width: 40
                    height: 40
                    radius: 20
                    color: Qt.rgba(0.13, 0.59, 0.95, 0.9)
                    clip: true
                    MaterialIcon {
                        id: arrow
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "arrow_upward"
                        color: AppTheme.white
                        size: 24
                        SequentialAnimation on y {
                            running: cell.uploading
                            loops: Animation.Infinite
                            NumberAnimation { from: 28; to: -20; duration: 900; easing.type: Easing.InOutQuad }
                        }
                    }
                }
            }
        }
    }
}
