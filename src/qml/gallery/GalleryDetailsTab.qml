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
    // Waits for the service's answer to the last change.
    readonly property bool busy: !controller || controller.settingsBusy

    contentHeight: content.implicitHeight + 2 * Dimens.gap24
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: content
        x: Dimens.gap24
        y: Dimens.gap24
        width: Math.min(root.width - 2 * Dimens.gap24, 900)
        spacing: 0

        TintedPanel {
            Layout.fillWidth: true
            title: "Gallery Settings"
            iconName: "admin_panel_settings"

            SwitchRow {
                objectName: "publishGalleryRow"
                visible: root.controller && !root.controller.isAiGallery
                switchName: "publishSwitch"
                label: "Publish Gallery"
                caption: "Make gallery visible to clients with the share link"
                checked: root.controller ? root.controller.isPublished : false
                busy: root.busy
                onToggled: root.controller.togglePublishStatus()
            }
            SwitchRow {
                objectName: "watermarkRow"
                switchName: "watermarkSwitch"
                label: "Apply Watermark"
                caption: "Goto Business -> Branding & Logo  to update watermark."
                note: "Note only new images will be applied watermark; this won't affect previous images or images in other galleries."
                checked: root.controller ? root.controller.enableWatermark : false
                busy: root.busy
                onToggled: root.controller.toggleWatermarkStatus()
            }
            SwitchRow {
                objectName: "uploadOriginalRow"
                switchName: "uploadOriginalSwitch"
                label: "Upload Original Images"
                caption: "Upload original image may reduce your uploading speed, and when disabled the images will be compressed before upload without affecting the quality of image."
                checked: root.controller ? root.controller.uploadOriginal : false
                busy: root.busy
                onToggled: root.controller.toggleUploadImageQuality()
            }
        }
    }
}
