import QtQuick
import Pivra
import QtQuick.Controls

// A button drawn as a row: an icon and a text on a tint that shows while hovered or focused (a
// sheet's row, a menu entry, a full-width action). Screen readers see a button named by its
// text with a "Press" action; Return activates it too.
// - text, iconName, iconColor, iconSize; textColor; font (the control's font: body1)
// - spacing (between icon and text); centered: icon and text in the middle instead of at the
//   start (after leftPadding)
// - fillColor, hoverColor, borderColor, borderWidth, radius: the background
AbstractButton {
    id: root
    property string iconName
    property color iconColor: AppTheme.textOnSurface
    property real iconSize: Dimens.iconLarge
    property color textColor: AppTheme.textOnSurface
    property bool centered: false
    property color fillColor: AppTheme.transparent
    property color hoverColor: AppTheme.hoverTint
    property color borderColor: AppTheme.transparent
    property real borderWidth: 0
    property real radius: 0

    font: AppTextStyle.body1
    spacing: Dimens.gap16
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    background: Rectangle {
        radius: root.radius
        color: root.hovered || root.visualFocus ? root.hoverColor : root.fillColor
        border.width: root.borderWidth
        border.color: root.borderColor
    }
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.verticalCenter: parent.verticalCenter
            anchors.horizontalCenter: root.centered ? parent.horizontalCenter : undefined
            spacing: root.spacing
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.iconName
                size: root.iconSize
                color: root.iconColor
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                color: root.textColor
                font: root.font
                textFormat: Text.PlainText
            }
        }
    }
}
