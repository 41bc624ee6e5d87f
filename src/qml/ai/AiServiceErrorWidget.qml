import QtQuick
import Pivra
import QtQuick.Controls

// Shown when the AI delivery service could not be checked or activated; "Try Again" checks
// again.
AppCard {
    id: root
    objectName: "aiServiceError"
    required property AiDeliveryController controller

    elevation: 2
    padding: Dimens.gap24
    spacing: Dimens.gap12

    MaterialIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: "error_outline"
        size: Dimens.iconHuge
        color: AppTheme.redDark
    }
    Label {
        objectName: "aiErrorTitle"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: "Unable to Fetch AI Service"
        font: AppTextStyle.titleLarge
        color: AppTheme.textStrong
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Accessible.role: Accessible.Heading
    }
    Label {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: "We're experiencing difficulties connecting to the AI service. Please try again later or contact support."
        font: AppTextStyle.body2
        color: AppTheme.textMuted
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
    AppButton {
        objectName: "aiTryAgainButton"
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Try Again"
        iconName: "refresh"
        onClicked: root.controller.refreshAiService()
    }
}
