import QtQuick
import Pivra
import QtQuick.Layouts

// The workspace's side navigation: expanded with labels and section headings when the window is
// wider than 1200, icons only otherwise.
SideNavigation {
    id: root
    objectName: "projectSideNavigation"
    signal helpSelected()

    SideNavigationHeading { text: "PROJECT" }
    SideNavigationItem {
        objectName: "navPreferences"
        itemIndex: 0
        iconName: "settings"
        label: "Preferences"
    }
    Divider {
        visible: root.expanded
        Layout.topMargin: Dimens.gap8
        color: AppTheme.dividerLight
    }
    SideNavigationHeading { text: "GALLERY" }
    SideNavigationItem {
        objectName: "navGallery"
        itemIndex: 1
        iconName: "photo_library"
        label: "Gallery"
    }
    SideNavigationItem {
        objectName: "navSelection"
        itemIndex: 2
        iconName: "filter"
        label: "Selection"
    }
    SideNavigationItem {
        objectName: "navAiDelivery"
        itemIndex: 3
        iconName: "auto_awesome"
        label: "AI Delivery"
    }
    Item { Layout.fillHeight: true }
    SideNavigationItem {
        objectName: "navHelp"
        itemIndex: -1
        iconName: "help_outline"
        selectedIconName: "help"
        label: "Help & Support"
        onTapped: root.helpSelected()
    }
}
