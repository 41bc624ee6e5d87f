import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The gallery's settings: publishing (not for AI delivery), watermark and full-size upload,
// each a switch that the controller sends to the service.
Flickable {
    id: root
    objectName: "galleryDetailsTab"
    required property ManageGalleryController controller

    contentHeight: content.implicitHeight + 2 * Dimens.gap24
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    component SettingRow: RowLayout {
        id: row
        property string label
        property string caption
        property string note
        property bool checked
        signal toggled()
        property alias switchName: toggle.objectName

        Layout.fillWidth: true
        spacing: Dimens.gap16

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Dimens.gap4
            Label {
                Layout.fillWidth: true
                text: row.label
                font: AppTextStyle.rowTitle
                color: AppTheme.textOnSurface
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
            }
            Label {
                Layout.fillWidth: true
                text: row.caption
                font: AppTextStyle.rowCaption
                color: AppTheme.textMuted
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
            }
            Label {
                Layout.fillWidth: true
                visible: row.note.length > 0
                text: row.note
                font: AppTextStyle.rowNote
                color: AppTheme.redDark
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
            }
        }
        Switch {
            id: toggle
            Layout.alignment: Qt.AlignVCenter
            checked: row.checked
            // Waits for the service's answer to the last change.
            enabled: !(root.controller && root.controller.settingsBusy)
            Material.accent: AppTheme.primary
            Accessible.name: row.label
            // The controller moves the value once the service took it; until then (and after a
            // refusal) the switch shows the value the gallery has.
            onToggled: {
                row.toggled()
                checked = Qt.binding(() => row.checked)
            }
        }
    }

    ColumnLayout {
        id: content
        x: Dimens.gap24
        y: Dimens.gap24
        width: Math.min(root.width - 2 * Dimens.gap24, 900)
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: panel.implicitHeight + 2 * Dimens.gap20
            radius: Dimens.radiusMedium
            color: AppTheme.indigoFill
            border.color: AppTheme.indigoBorder
            border.width: 1

            ColumnLayout {
                id: panel
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: Dimens.gap20
                spacing: Dimens.gap20

                RowLayout {
                    spacing: Dimens.gap12
                    Rectangle {
                        width: 40
                        height: 40
                        radius: Dimens.radius
                        color: AppTheme.indigoPale
                        MaterialIcon {
                            anchors.centerIn: parent
                            name: "admin_panel_settings"
                            color: AppTheme.indigo
                            size: Dimens.iconXLarge
                        }
                    }
                    Label {
                        text: "Gallery Settings"
                        font: AppTextStyle.panelTitle
                        color: AppTheme.indigoInk
                        textFormat: Text.PlainText
                        Accessible.role: Accessible.Heading
                    }
                }

                SettingRow {
                    objectName: "publishGalleryRow"
                    visible: root.controller && !root.controller.isAiGallery
                    switchName: "publishSwitch"
                    label: "Publish Gallery"
                    caption: "Make gallery visible to clients with the share link"
                    checked: root.controller ? root.controller.isPublished : false
                    onToggled: root.controller.togglePublishStatus()
                }
                SettingRow {
                    objectName: "watermarkRow"
                    switchName: "watermarkSwitch"
                    label: "Apply Watermark"
                    caption: "Goto Business -> Branding & Logo  to update watermark."
                    note: "Note only new images will be applied watermark; this won't affect previous images or images in other galleries."
                    checked: root.controller ? root.controller.enableWatermark : false
                    onToggled: root.controller.toggleWatermarkStatus()
                }
                SettingRow {
                    objectName: "uploadOriginalRow"
                    switchName: "uploadOriginalSwitch"
                    label: "Upload Original Images"
                    caption: "Upload original image may reduce your uploading speed, and when disabled the images will be compressed before upload without affecting the quality of image."
                    checked: root.controller ? root.controller.uploadOriginal : false
                    onToggled: root.controller.toggleUploadImageQuality()
                }
            }
        }
    }
}
