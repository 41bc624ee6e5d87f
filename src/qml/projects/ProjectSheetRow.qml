import QtQuick
import Pivra
import QtQuick.Controls

// One row of a workspace sheet: an icon and a text; the whole row is the button.
AbstractButton {
    id: root
    property string iconName
    property color iconColor: AppTheme.textOnSurface
    property color textColor: AppTheme.textOnSurface

    width: parent ? parent.width : implicitWidth
    implicitHeight: 52
    leftPadding: Dimens.w(24)
    rightPadding: Dimens.w(24)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    background: Rectangle {
        color: root.hovered || root.visualFocus ? Qt.rgba(0, 0, 0, 0.05) : "transparent"
    }
    contentItem: Row {
        spacing: 16
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.iconName
            size: 22
            color: root.iconColor
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: root.textColor
            font: AppTextStyle.body1
            textFormat: Text.PlainText
        }
    }
}
