import QtQuick
import Pivra
import QtQuick.Controls

// Shown while the project has no AI delivery service: what it does, the account's used and
// remaining services, and "Activate AI Service".
AppCard {
    id: root
    objectName: "aiServiceInactive"
    required property AiDeliveryController controller

    elevation: 2
    padding: Dimens.gap24
    spacing: Dimens.gap12

    // One small figure box: a caption and its value in the box's colour.
    component FigureBox: Rectangle {
        id: box
        property string caption
        property string value
        property color tint
        width: 150
        height: figureColumn.implicitHeight + 2 * Dimens.gap12
        radius: Dimens.radiusMedium
        color: AppTheme.alpha(tint, 0.08)
        border.width: 1
        border.color: AppTheme.alpha(tint, 0.35)
        Accessible.role: Accessible.StaticText
        Accessible.name: caption + ": " + value
        Column {
            id: figureColumn
            anchors.centerIn: parent
            spacing: Dimens.gap4
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: box.caption
                font: AppTextStyle.captionBold
                color: box.tint
                textFormat: Text.PlainText
            }
            Label {
                objectName: "figureValue"
                anchors.horizontalCenter: parent.horizontalCenter
                text: box.value
                font: AppTextStyle.titleLarge
                color: box.tint
                textFormat: Text.PlainText
            }
        }
    }

    MaterialIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: "auto_awesome"
        size: Dimens.iconHuge
        color: AppTheme.orange
    }
    Label {
        objectName: "aiInactiveTitle"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: "AI Service Not Activated"
        font: AppTextStyle.titleLarge
        color: AppTheme.orangeInk
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Accessible.role: Accessible.Heading
    }
    Label {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: "AI service is not enabled for this project. Activate to start using AI-powered photo delivery."
        font: AppTextStyle.body2
        color: AppTheme.textMuted
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Dimens.gap16
        FigureBox {
            objectName: "aiUsedBox"
            caption: "Used"
            value: root.controller ? root.controller.usedText : ""
            tint: AppTheme.orange
        }
        FigureBox {
            objectName: "aiRemainingBox"
            caption: "Remaining"
            value: root.controller ? root.controller.remainingText : ""
            tint: AppTheme.green
        }
    }
    AppButton {
        objectName: "aiActivateButton"
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Activate AI Service"
        iconName: "auto_awesome"
        onClicked: root.controller.activateAiService()
    }
}
