import QtQuick
import Pivra
import QtQuick.Layouts

// The AI delivery screen's side navigation: icons only in a window 1200 wide or narrower, the
// heading and labels above that.
SideNavigation {
    id: root
    objectName: "aiDeliverySideNavigation"
    required property AiDeliveryController controller

    selectedIndex: controller ? controller.selectedNavIndex : 0
    onItemSelected: (index) => { if (root.controller) root.controller.onNavItemSelected(index) }

    SideNavigationHeading {
        objectName: "aiNavHeading"
        topPadding: Dimens.gap4
        text: "AI DELIVERY"
    }
    Divider {
        visible: Dimens.wideLayout
        color: AppTheme.dividerLight
    }
    SideNavigationItem {
        objectName: "aiNavSummary"
        itemIndex: 0
        label: "Summary"
        iconName: "analytics"
    }
    SideNavigationItem {
        objectName: "aiNavFolders"
        itemIndex: 1
        label: "Folders & Images"
        iconName: "folder_open"
        selectedIconName: "folder"
    }
    SideNavigationItem {
        objectName: "aiNavQrCode"
        itemIndex: 2
        label: "QR Code"
        iconName: "qr_code"
    }
    SideNavigationItem {
        objectName: "aiNavRegistrations"
        itemIndex: 3
        label: "Selfie Registrations"
        iconName: "person_add_alt"
        selectedIconName: "person_add"
    }
    Item { Layout.fillHeight: true }
    SideNavigationItem {
        objectName: "aiNavHelp"
        itemIndex: -1
        label: "Help & Support"
        iconName: "help_outline"
        selectedIconName: "help"
        onTapped: if (root.controller) root.controller.showHelp()
    }
}
