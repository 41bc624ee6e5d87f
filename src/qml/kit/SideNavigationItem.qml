import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// One entry of a SideNavigation: an icon, and its label while the navigation is labelled (a
// tooltip beside the rail otherwise). The chosen entry shows its selected icon and its label in
// the brand green on a light green background. Screen readers see a page tab with the label as
// its name, its selected state, and a "Press" action that activates it.
// - itemIndex: the index this entry stands for; chosen when it equals the navigation's
//   selectedIndex. Entries with an index of 0 or more report it through the navigation's
//   itemSelected; use -1 for an entry with an action of its own (onTapped)
// - iconName, selectedIconName (defaults to iconName), label
// - tapped(index): the entry was activated, by pointer, keyboard or screen reader
PageTabButton {
    id: root
    property int itemIndex: 0
    property string iconName
    property string selectedIconName: iconName
    property string label
    // Found on completion; may be set instead.
    property Item navigation: null
    readonly property bool expanded: navigation ? navigation.expanded : Dimens.wideLayout
    readonly property bool selected: navigation !== null && itemIndex >= 0
                                     && itemIndex === navigation.selectedIndex
    signal tapped(int index)

    Component.onCompleted: {
        for (let p = parent; p && !navigation; p = p.parent) {
            if (p.isSideNavigation)
                navigation = p
        }
    }

    Layout.fillWidth: true
    implicitHeight: 48
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 0
    text: label
    Accessible.name: label
    Accessible.selected: selected
    Accessible.onPressAction: root.clicked()
    Keys.onReturnPressed: root.clicked()
    onClicked: {
        root.tapped(itemIndex)
        if (navigation && itemIndex >= 0)
            navigation.itemSelected(itemIndex)
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    // Beside the narrow rail, so that it never covers the entry above.
    ToolTip {
        visible: !root.expanded && root.hovered
        text: root.label
        delay: 500
        x: root.width + Dimens.gap8
        y: (root.height - height) / 2
    }

    background: Rectangle {
        radius: Dimens.radius
        color: root.selected ? AppTheme.alpha(AppTheme.primary, 0.10)
             : root.hovered || root.visualFocus ? AppTheme.hoverTint : AppTheme.transparent
        border.width: root.visualFocus ? 1 : 0
        border.color: AppTheme.primary
    }

    contentItem: Item {
        Row {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: root.expanded ? parent.left : undefined
            anchors.leftMargin: root.expanded ? Dimens.gap12 : 0
            anchors.horizontalCenter: root.expanded ? undefined : parent.horizontalCenter
            spacing: Dimens.gap12
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.selected ? root.selectedIconName : root.iconName
                color: root.selected ? AppTheme.primary : AppTheme.iconMuted
                size: Dimens.iconLarge
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.expanded
                text: root.label
                color: root.selected ? AppTheme.primary : AppTheme.textStrong
                font: root.selected ? AppTextStyle.navLabelSelected : AppTextStyle.navLabel
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
        }
    }
}
