import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The QR panel: the service's QR code image, what to do with it, and "Download QR".
Rectangle {
    id: root
    objectName: "aiQrCodeWidget"
    required property AiDeliveryController controller
    readonly property string imageUrl: controller ? controller.qrImageUrl : ""

    implicitHeight: row.implicitHeight + 2 * Dimens.gap16
    radius: Dimens.radiusMedium
    color: AppTheme.panelFill

    RowLayout {
        id: row
        x: Dimens.gap16
        y: Dimens.gap16
        width: parent.width - 2 * Dimens.gap16
        spacing: Dimens.gap20

        ImageWidget {
            objectName: "aiQrImage"
            Layout.preferredWidth: 150
            Layout.preferredHeight: 150
            Layout.alignment: Qt.AlignTop
            url: root.imageUrl
            fit: Image.PreserveAspectFit
            Accessible.role: Accessible.Graphic
            Accessible.name: "AI Delivery QR Code"
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: Dimens.gap8
            Label {
                text: "AI Delivery QR Code"
                font: AppTextStyle.titleMediumBold
                color: AppTheme.textStrong
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
            }
            Label {
                Layout.fillWidth: true
                text: "Display this QR code at your event. When clients scan it, they'll be prompted to register a selfie and provide their WhatsApp number."
                font: AppTextStyle.body2
                color: AppTheme.textMuted
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
            Item { Layout.preferredHeight: Dimens.gap4 }
            AppButton {
                objectName: "aiDownloadQrButton"
                text: "Download QR"
                iconName: "download"
                enabled: root.imageUrl.length > 0
                onClicked: root.controller.downloadQrCode()
            }
        }
    }
}
