import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects

// The gallery screen's side navigation: icons only in a window 1200 wide or narrower, labels
// and the two headings above that; the width change is animated.
Item {
    id: root
    objectName: "gallerySideNavigation"
    required property ManageGalleryController controller

    readonly property bool expanded: Dimens.windowWidth > 1200
    readonly property int selectedIndex: controller ? controller.selectedNavIndex : 0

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

    component Heading: Label {
        visible: root.expanded
        leftPadding: 12
        topPadding: 4
        bottomPadding: 4
        color: AppTheme.grey
        font.pixelSize: 11
        font.weight: Font.DemiBold
        font.letterSpacing: 1.5
        textFormat: Text.PlainText
        Accessible.role: Accessible.Heading
    }

    component NavEntry: NavigationItem {
        selectedTint: 0.12
        Layout.fillWidth: true
        selectedIndex: root.selectedIndex
        expanded: root.expanded
        onTapped: (index) => { if (root.controller) root.controller.onNavItemSelected(index) }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        spacing: 4

        Heading { objectName: "galleryNavSettingsHeading"; text: "SETTINGS" }
        NavEntry {
            objectName: "galleryNavSettings"
            itemIndex: 0
            label: "Gallery Settings"
            iconName: "settings"
            selectedIconName: "settings"
        }
        Item { Layout.preferredHeight: 16 - 4 }
        Heading { objectName: "galleryNavGalleryHeading"; text: "GALLERY" }
        NavEntry {
            objectName: "galleryNavSelections"
            visible: root.controller && root.controller.isPhotoSelectionGallery
            itemIndex: 4
            label: "Photo Selections"
            iconName: "check_circle_outline"
            selectedIconName: "check_circle"
        }
        NavEntry {
            objectName: "galleryNavImages"
            itemIndex: 1
            label: "Images"
            iconName: "photo_library"
            selectedIconName: "photo_library"
        }
        NavEntry {
            objectName: "galleryNavUploads"
            itemIndex: 2
            label: "Uploads"
            iconName: "cloud_queue"
            selectedIconName: "cloud_upload"
        }
        Item { Layout.fillHeight: true }
        NavigationItem {
            objectName: "galleryNavHelp"
            selectedTint: 0.12
            Layout.fillWidth: true
            itemIndex: -1
            selectedIndex: root.selectedIndex
            expanded: root.expanded
            label: "Help & Support"
            iconName: "help_outline"
            selectedIconName: "help"
            onTapped: if (root.controller) root.controller.showHelp()
        }
    }
}
