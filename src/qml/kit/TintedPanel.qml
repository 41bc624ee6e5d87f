import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// A tinted, bordered panel inside a card: an icon on a pale square and a title, then the
// content stacked below (settings groups, a hint with actions).
// - title, iconName; fillColor, borderColor, iconColor, titleColor: the tint family (for example
//   AppTheme.indigoFill, indigoBorder, indigo, indigoInk); iconFill: behind the icon
// - spacing: between the title row and each child; content: the children (ColumnLayout items)
Rectangle {
    id: root
    property string title
    property string iconName
    property color fillColor: AppTheme.indigoFill
    property color borderColor: AppTheme.indigoBorder
    property color iconColor: AppTheme.indigo
    property color iconFill: AppTheme.indigoPale
    property color titleColor: AppTheme.indigoInk
    property real spacing: Dimens.gap20
    default property alias content: body.data

    implicitHeight: column.implicitHeight + 2 * Dimens.gap20
    radius: Dimens.radiusMedium
    color: fillColor
    border.color: borderColor
    border.width: 1

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Dimens.gap20
        spacing: root.spacing

        RowLayout {
            spacing: Dimens.gap12
            IconBadge {
                iconName: root.iconName
                color: root.iconColor
                fillColor: root.iconFill
                cornerRadius: Dimens.radius
                iconSize: Dimens.iconXLarge
            }
            Label {
                Layout.fillWidth: true
                text: root.title
                font: AppTextStyle.panelTitle
                color: root.titleColor
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
            }
        }
        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: root.spacing
        }
    }
}
