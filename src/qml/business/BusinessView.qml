import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The page of the business route: the title bar with Refresh, then the body.
Rectangle {
    id: root
    objectName: "businessView"
    required property BusinessController controller
    color: AppTheme.windowBackground

    BackAppBar {
        id: appBar
        z: 2
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Business Management"
        centerTitle: false
        onBackClicked: Navigator.back()

        AppIconButton {
            objectName: "businessRefresh"
            anchors.right: parent.right
            anchors.rightMargin: Dimens.gap8
            anchors.verticalCenter: parent.verticalCenter
            text: "Refresh"
            iconName: "refresh"
            enabled: root.controller && !root.controller.isLoading
            onClicked: root.controller.refreshBusiness()
        }
    }

    BusinessBodyView {
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        controller: root.controller
    }
}
