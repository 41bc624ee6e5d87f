import QtQuick
import Pivra
import QtQuick.Layouts

// The business screen's side navigation: labelled in a window wider than 1200, icons only
// otherwise. "Help & Support" at the foot is never selected.
SideNavigation {
    id: root
    objectName: "businessSideNavigation"
    required property BusinessController controller

    selectedIndex: controller ? controller.selectedSection : 0
    onItemSelected: (index) => { if (root.controller) root.controller.onNavItemSelected(index) }

    SideNavigationHeading {
        topPadding: Dimens.gap4
        text: "BUSINESS"
    }
    SideNavigationItem {
        objectName: "businessNavOverview"
        itemIndex: 0
        label: "Overview"
        iconName: "space_dashboard"
        selectedIconName: "dashboard"
    }
    SideNavigationItem {
        objectName: "businessNavDetails"
        itemIndex: 1
        label: "Business Details"
        iconName: "business_center"
        selectedIconName: "business"
    }
    SideNavigationItem {
        objectName: "businessNavBranding"
        itemIndex: 2
        label: "Branding & Logo"
        iconName: "insert_photo"
        selectedIconName: "image"
    }
    SideNavigationItem {
        objectName: "businessNavTeam"
        itemIndex: 3
        label: "Team Management"
        iconName: "people_outline"
        selectedIconName: "people"
    }
    Item { Layout.fillHeight: true }
    SideNavigationItem {
        objectName: "businessNavHelp"
        itemIndex: -1
        label: "Help & Support"
        iconName: "help_outline"
        selectedIconName: "help"
        onTapped: if (root.controller) root.controller.showHelp()
    }
}
