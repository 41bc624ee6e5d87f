import QtQuick
import Pivra
import QtQuick.Controls

// A button that shows only an icon. Its text is the tooltip and the accessible name, and a screen
// reader's "Press" action clicks it.
// - iconName, iconColor (textOnSurface), iconSize (22)
// - style: "plain" (a faint round tint while hovered or pressed), "bare" (nothing behind it),
//   "tinted" (a circle of iconColor at 10 %, 20 % while hovered), "filled" (a circle of
//   iconColor with a white icon)
// - size: width and height (40); implicitWidth / implicitHeight may be set apart
// - tooltipDelay (ms): how long the pointer rests before the tooltip shows
ToolButton {
    id: control
    property string iconName
    property color iconColor: AppTheme.textOnSurface
    property real iconSize: Dimens.iconLarge
    property string style: "plain"
    property real size: 40
    property int tooltipDelay: 500
    readonly property bool round: style === "tinted" || style === "filled"

    implicitWidth: size
    implicitHeight: size
    padding: 0
    display: AbstractButton.IconOnly
    ToolTip.visible: hovered && text.length > 0
    ToolTip.text: text
    ToolTip.delay: tooltipDelay
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (control.enabled) control.clicked()

    contentItem: MaterialIcon {
        name: control.iconName
        size: control.iconSize
        color: control.style === "filled" ? AppTheme.white : control.iconColor
    }

    background: Rectangle {
        radius: width / 2
        color: control.style === "filled" ? control.iconColor
             : control.style === "tinted" ? AppTheme.alpha(control.iconColor, control.hovered ? 0.2 : 0.1)
             : control.style === "bare" ? AppTheme.transparent
             : control.pressed ? AppTheme.divider
             : control.hovered ? AppTheme.hoverTint : AppTheme.transparent
        opacity: control.style === "filled" && control.hovered ? 0.85 : 1
        border.width: control.visualFocus && control.round ? 1 : 0
        border.color: control.iconColor
    }
}
