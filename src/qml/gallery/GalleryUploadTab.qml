import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// Uploads: on the left the drop zone (or, while another gallery uploads, a panel saying so),
// the pause/resume controls and the files waiting in the queue; on the right the images that
// arrived during this visit. Each grid scrolls inside its card, so a queue of thousands of
// files stays light; below a minimum height the whole section scrolls instead.
Flickable {
    id: root
    objectName: "galleryUploadTab"
    required property ManageGalleryController controller

    readonly property bool blocked: controller && controller.isUploading
                                    && !controller.activeUploadingGallery
    // Pause while a run goes on; resume only when some queued file can be sent (not every
    // one missing or refused).
    readonly property bool showsControls: controller && controller.activeUploadingGallery
                                          && (controller.isUploading
                                              || controller.pendingUploads.count
                                                 > controller.pendingUploads.missingCount
                                                   + controller.pendingUploads.failedCount)

    contentWidth: width
    contentHeight: Math.max(height, 720)
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentHeight > height
    ScrollBar.vertical: ScrollBar {}

    component Card: CardSurface {
        radius: Dimens.radiusMedium
        border.color: AppTheme.dividerLight
    }

    RowLayout {
        width: root.width - 2 * Dimens.gap16
        height: root.contentHeight - 2 * Dimens.gap16
        x: Dimens.gap16
        y: Dimens.gap16
        spacing: Dimens.gap16

        Card {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: Dimens.gap16
                spacing: Dimens.gap12

                CardHeading {
                    Layout.fillWidth: true
                    text: "Upload new images"
                    font: AppTextStyle.panelTitle
                    color: AppTheme.textOnSurface
                }

                Rectangle {
                    objectName: "uploadBlockedPanel"
                    visible: root.blocked
                    Layout.fillWidth: true
                    Layout.preferredHeight: 200
                    radius: Dimens.radius
                    color: AppTheme.placeholderFill
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Upload in progress in another gallery"

                    Column {
                        anchors.centerIn: parent
                        spacing: Dimens.gap8
                        MaterialIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: "cloud_upload"
                            color: AppTheme.grey
                            size: Dimens.iconHuge
                        }
                        Label {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "Upload in progress in another gallery"
                            font: AppTextStyle.listTitle
                            color: AppTheme.iconMuted
                            textFormat: Text.PlainText
                        }
                        Label {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "Please wait for the current upload to complete"
                            font: AppTextStyle.rowCaption
                            color: AppTheme.grey
                            textFormat: Text.PlainText
                        }
                    }
                }

                // Built again whenever it comes back, with a controller of its own.
                Loader {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 200
                    visible: active
                    active: !root.blocked
                    sourceComponent: Component {
                        DragAndDropWidget {
                            onFilesSelected: (paths) => root.controller.onFilesDropped(paths)
                        }
                    }
                }

                FolderWatchPanel {
                    Layout.fillWidth: true
                    visible: root.controller && root.controller.folderWatch.available
                    watch: root.controller.folderWatch
                }

                RowLayout {
                    objectName: "uploadControls"
                    Layout.fillWidth: true
                    visible: root.showsControls
                    spacing: Dimens.gap8
                    Item { Layout.fillWidth: true }
                    Label {
                        objectName: "uploadStateText"
                        text: root.controller && root.controller.isUploading ? "Uploading..." : "Uploading paused..."
                        font: AppTextStyle.rowCaptionBold
                        color: AppTheme.textOnSurface
                        textFormat: Text.PlainText
                    }
                    AppIconButton {
                        objectName: "pauseResumeButton"
                        readonly property bool uploading: root.controller && root.controller.isUploading
                        style: "filled"
                        iconColor: AppTheme.secondary
                        iconName: uploading ? "pause" : "play_arrow"
                        text: uploading ? "Pause uploading" : "Resume uploading"
                        tooltipDelay: 0
                        onClicked: root.controller.toggleUploadingStatus()
                    }
                }

                PendingImagesGrid {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: 140
                    controller: root.controller
                }
            }
        }

        Card {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1

            UploadedImagesGrid {
                anchors.fill: parent
                anchors.margins: Dimens.gap16
                controller: root.controller
            }
        }
    }
}
