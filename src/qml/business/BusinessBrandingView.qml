import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The logo, the watermark image and the watermark's position.
Item {
    id: root
    objectName: "businessBrandingView"
    required property BusinessDetailsController controller

    BusinessReadState {
        anchors.fill: parent
        controller: root.controller
    }

    component BrandingSection: ColumnLayout {
        id: section
        property string title
        property string note
        Layout.fillWidth: true
        spacing: Dimens.gap8
        Label {
            text: section.title
            font: AppTextStyle.titleMedium
            color: AppTheme.textOnSurface
            textFormat: Text.PlainText
            Accessible.role: Accessible.Heading
        }
        Label {
            Layout.fillWidth: true
            text: section.note
            font: AppTextStyle.body2
            color: AppTheme.textMuted
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
    }

    Flickable {
        anchors.fill: parent
        visible: root.controller && !root.controller.isLoading && root.controller.loadError.length === 0
        contentHeight: content.implicitHeight + 2 * Dimens.gap24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: Dimens.gap24
            y: Dimens.gap24
            width: parent.width - 2 * Dimens.gap24
            spacing: 0

            AppCard {
                Layout.fillWidth: true
                heading: "Branding & Logo"
                iconName: "image"
                headingName: "brandingTitle"

                BrandingSection {
                    width: parent.width
                    title: "Business Logo"
                    note: "Your logo will appear on all business documents and communications."
                    EditableImageWidget {
                        objectName: "brandLogo"
                        key: "brand-logo"
                        image: root.controller.logoUrl
                        placeholder: "Upload Logo"
                        uploadLabel: "Upload"
                        uploadAction: (path) => root.controller.updateLogo(path)
                        clearAction: () => root.controller.deleteLogo()
                    }
                }
                Divider { width: parent.width; color: AppTheme.dividerLight }
                BrandingSection {
                    width: parent.width
                    title: "Business Watermark"
                    note: "Your watermark will be applied to images and documents to protect your content."
                    EditableImageWidget {
                        objectName: "brandWatermark"
                        key: "brand-watermark"
                        image: root.controller.watermarkUrl
                        placeholder: "Upload Watermark"
                        uploadLabel: "Upload"
                        uploadAction: (path) => root.controller.updateWatermark(path)
                        clearAction: () => root.controller.deleteWatermark()
                    }
                }
                Divider { width: parent.width; color: AppTheme.dividerLight }
                BrandingSection {
                    width: parent.width
                    title: "Watermark Position"
                    note: "Select the position of your watermark on your documents."
                    WatermarkPositionDropdown {
                        selection: root.controller.watermarkPicker()
                        initialKey: root.controller.watermarkPosition
                        onChanged: (key) => root.controller.updateWatermarkPosition(key)
                    }
                }
            }
        }
    }
}
