import QtQuick
import Pivra
import QtQuick.Layouts

// The billing sections: icons only in a window 1200 wide or narrower, labels and the caption
// above that. "Help & Support" is never the chosen entry.
SideNavigation {
    id: root
    objectName: "billingSideNavigation"
    required property BillingController controller

    selectedIndex: controller ? controller.selectedSection : 0
    onItemSelected: (index) => { if (root.controller) root.controller.onNavItemSelected(index) }

    SideNavigationHeading {
        objectName: "billingNavHeading"
        topPadding: Dimens.gap4
        text: "BILLING"
    }
    SideNavigationItem {
        objectName: "billingNavSubscription"
        itemIndex: 0
        label: "Subscription"
        iconName: "credit_card"
        selectedIconName: "credit_card"
    }
    SideNavigationItem {
        objectName: "billingNavPlans"
        itemIndex: 1
        label: "Plans"
        iconName: "list_alt"
        selectedIconName: "list"
    }
    SideNavigationItem {
        objectName: "billingNavTransactions"
        itemIndex: 2
        label: "Transactions"
        iconName: "receipt_long"
        selectedIconName: "receipt_long"
    }
    SideNavigationItem {
        objectName: "billingNavUsage"
        itemIndex: 3
        label: "Usage"
        iconName: "analytics"
        selectedIconName: "analytics"
    }
    Item { Layout.fillHeight: true }
    SideNavigationItem {
        objectName: "billingNavHelp"
        itemIndex: -1
        label: "Help & Support"
        iconName: "help_outline"
        selectedIconName: "help"
        onTapped: if (root.controller) root.controller.showHelp()
    }
}
