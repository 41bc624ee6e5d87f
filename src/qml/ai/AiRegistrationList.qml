import QtQuick
import Pivra
import QtQuick.Controls

// The guests who registered, in a table that loads 20 more with "Load More". The table scrolls
// inside at most half the height the section has.
AppCard {
    id: root
    objectName: "aiRegistrationList"
    required property AiDeliveryController controller
    // The height the section is given (its scrolling area).
    property real availableHeight: 600

    heading: "Selfie Registration List"
    headingFont: AppTextStyle.titleLarge
    headingName: "aiRegistrationsTitle"
    elevation: 1

    Rectangle {
        width: parent.width
        height: table.height + 2
        radius: Dimens.radius
        color: AppTheme.transparent
        border.width: 1
        border.color: AppTheme.outline

        DataTable {
            id: table
            objectName: "aiRegistrationTable"
            x: 1
            y: 1
            width: parent.width - 2
            height: Math.min(implicitHeight, Math.max(root.availableHeight / 2, 160))
            accessibleName: "Selfie registrations"
            model: root.controller ? root.controller.registrations : null
            columns: [
                { title: "Time", role: "time", width: 3 },
                { title: "User", role: "user", width: 2 },
                { title: "Mobile Number", role: "mobile", width: 2 },
                { title: "Matched Images", role: "matched", width: 2 }
            ]
            emptyText: "No registrations yet."
            pager: "loadMore"
            loading: root.controller ? root.controller.isLoadingRegistrations : false
            canLoadMore: root.controller ? root.controller.canLoadMoreRegistrations : false
            onLoadMoreRequested: root.controller.fetchAiRegistrations()
        }
    }
}
