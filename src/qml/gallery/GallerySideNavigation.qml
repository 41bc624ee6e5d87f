import QtQuick
import Pivra
import QtQuick.Layouts

// The gallery screen's side navigation: icons only in a window 1200 wide or narrower, labels
// and the two headings above that.
SideNavigation {
    id: root
    objectName: "gallerySideNavigation"
    required property ManageGalleryController controller

    selectedIndex: controller ? controller.selectedNavIndex : 0
    onItemSelected: (index) => { if (root.controller) root.controller.onNavItemSelected(index) }

    SideNavigationHeading {
        objectName: "galleryNavSettingsHeading"
        topPadding: Dimens.gap4
        text: "SETTINGS"
    }
    SideNavigationItem {
        objectName: "galleryNavSettings"
        itemIndex: 0
        label: "Gallery Settings"
        iconName: "settings"
    }
    Item { Layout.preferredHeight: Dimens.gap16 - Dimens.gap4 }
    SideNavigationHeading {
        objectName: "galleryNavGalleryHeading"
        topPadding: Dimens.gap4
        text: "GALLERY"
    }
    SideNavigationItem {
        objectName: "galleryNavSelections"
        visible: root.controller && root.controller.isPhotoSelectionGallery
        itemIndex: 4
        label: "Photo Selections"
        iconName: "check_circle_outline"
        selectedIconName: "check_circle"
    }
    SideNavigationItem {
        objectName: "galleryNavImages"
        itemIndex: 1
        label: "Images"
        iconName: "photo_library"
    }
    SideNavigationItem {
        objectName: "galleryNavUploads"
        itemIndex: 2
        label: "Uploads"
        iconName: "cloud_queue"
        selectedIconName: "cloud_upload"
    }
    Item { Layout.fillHeight: true }
    SideNavigationItem {
        objectName: "galleryNavHelp"
        itemIndex: -1
        label: "Help & Support"
        iconName: "help_outline"
        selectedIconName: "help"
        onTapped: if (root.controller) root.controller.showHelp()
    }
}
