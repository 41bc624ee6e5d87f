import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Controls.Material

// The raised green button with a busy state: while isLoading it ignores clicks and shows a
// white progress circle instead of its text.
Button {
    id: control

    property bool isLoading: false
    signal pressedAction()

    enabled: !isLoading
    leftPadding: 24
    rightPadding: 24
    topPadding: 12
    bottomPadding: 12
    highlighted: true
    Material.background: AppTheme.primary
    Material.foreground: AppTheme.white

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (control.enabled) control.clicked()

    onClicked: if (!isLoading) pressedAction()

    contentItem: Item {
        implicitWidth: Math.max(Dimens.w(80), label.implicitWidth)
        implicitHeight: Math.max(Dimens.h(30), label.implicitHeight)

        Label {
            id: label
            anchors.centerIn: parent
            visible: !control.isLoading
            text: control.text
            font: AppTextStyle.titleMedium
            color: AppTheme.white
            textFormat: Text.PlainText
        }
        BusyIndicator {
            anchors.centerIn: parent
            visible: control.isLoading
            running: visible
            width: 20
            height: 20
            Material.accent: AppTheme.white
        }
    }

    background: Rectangle {
        implicitWidth: 88
        implicitHeight: 36
        radius: Dimens.radius
        color: control.enabled ? AppTheme.primary : Qt.lighter(AppTheme.primary, 1.35)
        opacity: control.down ? 0.85 : 1.0
    }
}
