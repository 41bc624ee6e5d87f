import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The heading row of a card: an optional icon, the title (a heading for screen readers, elided
// when too long) and actions at its right end.
// - text, font (titleMedium), color; iconName (no icon when empty), iconColor, iconSize
// - spacing: between icon, title and actions; labelName: the title label's object name
// - content: the actions (AppIconButton, buttons)
RowLayout {
    id: root
    property string text
    property font font: AppTextStyle.titleMedium
    property color color: AppTheme.black
    property string iconName
    property color iconColor: AppTheme.primary
    property real iconSize: Dimens.iconLarge
    property alias labelName: label.objectName
    default property alias actions: actionRow.data

    spacing: Dimens.gap8

    MaterialIcon {
        visible: root.iconName.length > 0
        name: root.iconName
        size: root.iconSize
        color: root.iconColor
    }
    Label {
        id: label
        objectName: "cardHeading"
        Layout.fillWidth: true
        text: root.text
        font: root.font
        color: root.color
        elide: Text.ElideRight
        textFormat: Text.PlainText
        Accessible.role: Accessible.Heading
    }
    Row {
        id: actionRow
        spacing: root.spacing
    }
}
