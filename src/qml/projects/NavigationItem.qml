import QtQuick
import Pivra
import QtQuick.Controls

// One entry of a side navigation: an icon, and its label when the navigation is wide. The
// selected entry has the filled icon and the label in the brand green on a light green
// background; narrow, the label shows as a tooltip.
AbstractButton {
    id: root
    property int itemIndex: 0
    property int selectedIndex: 0
    property string iconName
    property string selectedIconName
    property string label
    property bool expanded: true
    // How strongly the selected entry's background is tinted with the brand green.
    property real selectedTint: 0.10
    signal tapped(int index)

    readonly property bool selected: itemIndex === selectedIndex
    readonly property color brand: AppTheme.primary

    implicitHeight: 48
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 0
    text: label
    Accessible.role: Accessible.PageTab
    Accessible.name: label
    Accessible.selected: selected
    Accessible.onPressAction: root.clicked()
    Keys.onReturnPressed: root.clicked()
    onClicked: root.tapped(itemIndex)
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    // Beside the narrow rail, so that it never covers the entry above.
    ToolTip {
        visible: !root.expanded && root.hovered
        text: root.label
        delay: 500
        x: root.width + 8
        y: (root.height - height) / 2
    }

    background: Rectangle {
        radius: 8
        color: root.selected ? Qt.rgba(0.255, 0.706, 0.282, root.selectedTint)
             : root.hovered || root.visualFocus ? Qt.rgba(0, 0, 0, 0.05) : "transparent"
        border.width: root.visualFocus ? 1 : 0
        border.color: root.brand
    }

    contentItem: Item {
        Row {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: root.expanded ? parent.left : undefined
            anchors.leftMargin: root.expanded ? 12 : 0
            anchors.horizontalCenter: root.expanded ? undefined : parent.horizontalCenter
            spacing: 12
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.selected ? root.selectedIconName : root.iconName
                color: root.selected ? root.brand : "#616161"
                size: 22
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.expanded
                text: root.label
                color: root.selected ? root.brand : "#212121"
                font.pixelSize: 14
                font.weight: root.selected ? Font.DemiBold : Font.Normal
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
        }
    }
}
