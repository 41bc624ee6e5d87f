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
    contentHeight: Math.max(height, 560)
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentHeight > height
    ScrollBar.vertical: ScrollBar {}

    component Card: Rectangle {
        radius: 12
        color: AppTheme.surface
        border.color: Qt.rgba(0, 0, 0, 0.08)
    }

    RowLayout {
        width: root.width - 32
        height: root.contentHeight - 32
        x: 16
        y: 16
        spacing: 16

        Card {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 16
                spacing: 12

                Label {
                    text: "Upload new images"
                    font.pixelSize: 18
                    font.weight: Font.Bold
                    color: AppTheme.textOnSurface
                    textFormat: Text.PlainText
                    Accessible.role: Accessible.Heading
                }

                Rectangle {
                    objectName: "uploadBlockedPanel"
                    visible: root.blocked
                    Layout.fillWidth: true
                    Layout.preferredHeight: 200
                    radius: 8
                    color: "#EEEEEE"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Upload in progress in another gallery"

                    Column {
                        anchors.centerIn: parent
                        spacing: 8
                        MaterialIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: "cloud_upload"
                            color: "#9E9E9E"
                            size: 64
                        }
                        Label {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "Upload in progress in another gallery"
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                            color: "#616161"
                            textFormat: Text.PlainText
                        }
                        Label {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "Please wait for the current upload to complete"
                            font.pixelSize: 13
                            color: "#9E9E9E"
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

                RowLayout {
                    objectName: "uploadControls"
                    Layout.fillWidth: true
                    visible: root.showsControls
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    Label {
                        objectName: "uploadStateText"
                        text: root.controller && root.controller.isUploading ? "Uploading..." : "Uploading paused..."
                        font.pixelSize: 13
                        font.weight: Font.Bold
                        color: AppTheme.textOnSurface
                        textFormat: Text.PlainText
                    }
                    RoundButton {
                        objectName: "pauseResumeButton"
                        implicitWidth: 40
                        implicitHeight: 40
                        highlighted: true
                        Material.accent: AppTheme.secondary
                        readonly property bool uploading: root.controller && root.controller.isUploading
                        Accessible.role: Accessible.Button
                        Accessible.name: uploading ? "Pause uploading" : "Resume uploading"
                        Accessible.onPressAction: clicked()
                        ToolTip.visible: hovered
                        ToolTip.text: Accessible.name
                        onClicked: root.controller.toggleUploadingStatus()
                        contentItem: MaterialIcon {
                            name: parent.uploading ? "pause" : "play_arrow"
                            color: AppTheme.white
                            size: 22
                        }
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
                anchors.margins: 16
                controller: root.controller
            }
        }
    }
}
