import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The profile section: who is signed in, the display-name form and the password change. Until
// the profile has loaded, only the loading indicator; if it could not be loaded, that and
// "Try again".
Item {
    id: root
    objectName: "profileSectionView"
    required property HomeController controller

    // The controller goes with the route a moment before this section does.
    property profileInfo emptyInfo
    readonly property profileInfo info: controller ? controller.profile : emptyInfo
    readonly property real pad: Dimens.w(24)

    implicitHeight: info.loaded ? column.implicitHeight + 2 * pad : Dimens.h(200)

    // The home data has answered (or failed) without a profile.
    readonly property bool loadFailed: !info.loaded && controller !== null && !controller.isLoading

    LoadingWidget {
        objectName: "profileLoading"
        anchors.centerIn: parent
        visible: !root.info.loaded && !root.loadFailed
    }
    LoadFailedState {
        objectName: "profileLoadFailed"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * root.pad, 480)
        visible: root.loadFailed
        title: "Your profile could not be loaded."
        retryName: "retryProfileButton"
        onRetry: root.controller.reloadHome()
    }

    ColumnLayout {
        id: column
        visible: root.info.loaded
        x: root.pad
        y: root.pad
        width: root.width - 2 * root.pad
        spacing: 0

        PageTitle { text: "My Profile" }

        ProfileIdentityCard {
            Layout.fillWidth: true
            info: root.info
        }
        Item { Layout.preferredHeight: Dimens.h(20) }
        ProfileEditCard {
            Layout.fillWidth: true
            controller: root.controller
            info: root.info
        }
        Item { Layout.preferredHeight: Dimens.h(20) }
        PasswordChangeCard {
            Layout.fillWidth: true
            controller: root.controller
        }
        Item { Layout.preferredHeight: Dimens.h(20) }
    }
}
