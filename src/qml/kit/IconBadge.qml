import QtQuick
import Pivra

// An icon on a light tint of its own colour: a circle by default, a rounded square with a radius.
// - iconName, color (the icon's colour), size (the badge's side), iconSize
// - tintOpacity: how strong the tint behind the icon is; fillColor replaces the tint
// - cornerRadius: the corner radius (a circle when negative)
Item {
    id: root
    property string iconName
    property color color: AppTheme.primary
    property real size: 40
    property real iconSize: Dimens.icon
    property real tintOpacity: 0.12
    property color fillColor: AppTheme.alpha(root.color, root.tintOpacity)
    property real cornerRadius: -1

    implicitWidth: size
    implicitHeight: size
    width: implicitWidth
    height: implicitHeight

    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius >= 0 ? root.cornerRadius : width / 2
        color: root.fillColor
    }
    MaterialIcon {
        anchors.centerIn: parent
        name: root.iconName
        size: root.iconSize
        color: root.color
    }
}
