import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The files waiting in the upload queue: previews of the local files in the kit's thumbnail grid,
// decoded at tile size in the background, never at full size. A tick marks files to remove from
// the queue; the file being sent is dimmed and carries a small moving arrow.
ColumnLayout {
    id: root
    objectName: "pendingImagesGrid"
    required property ManageGalleryController controller
    readonly property var pending: controller ? controller.pendingUploads : null
    spacing: Dimens.gap8

    RowLayout {
        Layout.fillWidth: true
        Label {
            objectName: "pendingImagesTitle"
            text: "Uploading Images (" + (root.pending ? root.pending.count : 0) + ")"
            font: AppTextStyle.listTitle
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
                spacing: Dimens.gap4
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "delete"
                    color: AppTheme.white
                    size: Dimens.iconSmall
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: deletePending.text
                    color: AppTheme.white
                    font: AppTextStyle.smallButton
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
        spacing: Dimens.gap8
        MaterialIcon {
            Layout.alignment: Qt.AlignVCenter
            name: "warning"
            color: AppTheme.orangeInk
            size: Dimens.iconMedium
        }
        Label {
            objectName: "unavailableUploadsText"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: root.pending ? root.unavailableText(root.pending.missingCount, root.pending.failedCount) : ""
            elide: Text.ElideRight
            font: AppTextStyle.rowNote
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

    ThumbnailGrid {
        id: grid
        objectName: "pendingGrid"
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: root.pending && root.pending.count > 0
        model: root.pending
        maxTileWidth: 100
        tileRadius: Dimens.radiusSmall
        cacheRows: 1
        accessibleName: "Uploading Images"

        delegate: ThumbnailTile {
            id: cell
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
            objectName: "pendingTile"
            source: fileUrl
            name: fileName
            selectable: true
            checked: selected
            dimmed: uploading
            onClicked: root.controller.togglePendingUploadSelection(recordId)
            onToggled: root.controller.togglePendingUploadSelection(recordId)

            // Missing or refused: a band that says so; the path or the reason on hover.
            Rectangle {
                objectName: "pendingProblemBand"
                visible: cell.problem.length > 0
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 24
                color: cell.missing ? AppTheme.missingBand : AppTheme.failedBand
                Label {
                    anchors.centerIn: parent
                    text: cell.missing ? "Missing" : "Failed"
                    color: AppTheme.white
                    font: AppTextStyle.bandLabel
                    textFormat: Text.PlainText
                }
            }
            Item {
                anchors.fill: parent
                HoverHandler { id: hover }
                ToolTip.visible: hover.hovered && cell.problem.length > 0
                ToolTip.text: cell.problem
                ToolTip.delay: 300
            }
            // The file being sent: a small looping arrow in the bottom right corner.
            Rectangle {
                objectName: "uploadingAnimation"
                visible: cell.uploading
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: Dimens.gap2
                width: 40
                height: 40
                radius: width / 2
                color: AppTheme.activityBadge
                clip: true
                MaterialIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "arrow_upward"
                    color: AppTheme.white
                    size: Dimens.iconXLarge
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
