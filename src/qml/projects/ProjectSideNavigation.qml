import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects

// The workspace's side navigation: expanded with labels and section headings when the window is
// wider than 1200, icons only otherwise; the width change is animated.
Item {
    id: root
    objectName: "projectSideNavigation"
    property int selectedIndex: 0
    signal itemSelected(int index)
    signal helpSelected()

    readonly property bool expanded: Dimens.windowWidth > 1200
    implicitWidth: expanded ? 240 : 60
    width: implicitWidth
    Layout.preferredWidth: implicitWidth
    Behavior on implicitWidth { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    clip: true

    RectangularGlow {
        anchors.fill: panel
        glowRadius: 4
        spread: 0.05
        color: Qt.rgba(0, 0, 0, 0.06)
    }
    Rectangle {
        id: panel
        anchors.fill: parent
        color: "#F5F7FA"
    }

    component SectionHeading: Label {
        visible: root.expanded
        leftPadding: 12
        topPadding: 8
        bottomPadding: 4
        color: AppTheme.grey
        font.pixelSize: 11
        font.weight: Font.DemiBold
        font.letterSpacing: 1.5
        textFormat: Text.PlainText
        Accessible.role: Accessible.Heading
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        spacing: 4

        SectionHeading { text: "PROJECT" }
        NavigationItem {
            objectName: "navPreferences"
            Layout.fillWidth: true
            itemIndex: 0
            selectedIndex: root.selectedIndex
            iconName: "settings"
            selectedIconName: "settings"
            label: "Preferences"
            expanded: root.expanded
            onTapped: (index) => root.itemSelected(index)
        }
        Rectangle {
            visible: root.expanded
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.preferredHeight: 1
            color: Qt.rgba(0, 0, 0, 0.08)
        }
        SectionHeading { text: "GALLERY" }
        NavigationItem {
            objectName: "navGallery"
            Layout.fillWidth: true
            itemIndex: 1
            selectedIndex: root.selectedIndex
            iconName: "photo_library"
            selectedIconName: "photo_library"
            label: "Gallery"
            expanded: root.expanded
            onTapped: (index) => root.itemSelected(index)
        }
        NavigationItem {
            objectName: "navSelection"
            Layout.fillWidth: true
            itemIndex: 2
            selectedIndex: root.selectedIndex
            iconName: "filter"
            selectedIconName: "filter"
            label: "Selection"
            expanded: root.expanded
            onTapped: (index) => root.itemSelected(index)
        }
        NavigationItem {
            objectName: "navAiDelivery"
            Layout.fillWidth: true
            itemIndex: 3
            selectedIndex: root.selectedIndex
            iconName: "auto_awesome"
            selectedIconName: "auto_awesome"
            label: "AI Delivery"
            expanded: root.expanded
            onTapped: (index) => root.itemSelected(index)
        }
        Item { Layout.fillHeight: true }
        NavigationItem {
            objectName: "navHelp"
            Layout.fillWidth: true
            itemIndex: -1
            selectedIndex: root.selectedIndex
            iconName: "help_outline"
            selectedIconName: "help"
            label: "Help & Support"
            expanded: root.expanded
            onTapped: root.helpSelected()
        }
    }
}
