import QtQuick
import Pivra
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects

// A screen's side navigation: a light panel at the left whose entries stack from the top. It is
// labelled (240 wide) when the window is wider than the design width and shows icons only (60
// wide) otherwise; the change of width is animated.
// - selectedIndex: the entry shown as chosen (the SideNavigationItem whose itemIndex equals it)
// - expanded (read-only): labels and headings are shown
// - itemSelected(index): an entry with an index of 0 or more was chosen
// - content: SideNavigationItem, SideNavigationHeading, Divider and spacers; an
//   `Item { Layout.fillHeight: true }` pushes the entries after it to the bottom
Item {
    id: root
    property int selectedIndex: 0
    readonly property bool expanded: Dimens.wideLayout
    // Lets the entries find the navigation they belong to.
    readonly property bool isSideNavigation: true
    default property alias entries: column.data
    signal itemSelected(int index)

    implicitWidth: expanded ? Dimens.sideNavigationWidth : Dimens.sideNavigationRailWidth
    width: implicitWidth
    Layout.preferredWidth: implicitWidth
    Behavior on implicitWidth { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    clip: true

    RectangularGlow {
        anchors.fill: panel
        glowRadius: 4
        spread: 0.05
        color: AppTheme.alpha(AppTheme.black, 0.06)
    }
    Rectangle {
        id: panel
        anchors.fill: parent
        color: AppTheme.sideNavigationBackground
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: Dimens.gap8
        anchors.rightMargin: Dimens.gap8
        anchors.topMargin: Dimens.gap16
        anchors.bottomMargin: Dimens.gap16
        spacing: Dimens.gap4
    }
}
