import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Controls.Material

// A raised button in the brand green with an icon before its text (CustomButton is the one
// without an icon and with a busy state).
// - text, iconName; color (the button's colour, the brand green)
// - a screen reader sees a button named by its text; its "Press" action clicks it
Button {
    id: control
    property string iconName
    property color color: AppTheme.primary

    highlighted: true
    leftPadding: Dimens.w(20)
    rightPadding: Dimens.w(20)
    topPadding: Math.max(8, Dimens.h(12))
    bottomPadding: Math.max(8, Dimens.h(12))
    Material.background: control.color
    Material.foreground: AppTheme.white

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (control.enabled) control.clicked()

    contentItem: Row {
        spacing: Dimens.w(8)
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: control.iconName
            color: AppTheme.white
            size: Math.max(18, Dimens.sp(20))
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font: AppTextStyle.titleSmall
            color: AppTheme.white
            textFormat: Text.PlainText
        }
    }
}
