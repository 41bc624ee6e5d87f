import QtQuick
import Pivra
import QtQuick.Controls

// The QR code section: the QR panel, then the registration link with its share block.
AppCard {
    id: root
    objectName: "aiQrCodeView"
    required property AiDeliveryController controller

    heading: "Registration Qr Code"
    headingFont: AppTextStyle.titleLarge
    headingName: "aiQrTitle"
    elevation: 1
    spacing: Dimens.gap16

    AiQrCodeWidget {
        width: parent.width
        controller: root.controller
    }
    Label {
        objectName: "aiRegistrationLinkTitle"
        text: "Registration Link"
        font: AppTextStyle.titleLarge
        color: AppTheme.black
        textFormat: Text.PlainText
        Accessible.role: Accessible.Heading
    }
    GalleryShareWidget {
        width: parent.width
        kind: 3
        url: root.controller ? root.controller.registrationUrl : ""
    }
}
