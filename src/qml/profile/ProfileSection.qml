import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The profile section: who is signed in, the display-name form and the password change. Until
// the profile has loaded, only the loading indicator.
Item {
    id: root
    objectName: "profileSectionView"
    required property HomeController controller

    // The controller goes with the route a moment before this section does.
    property profileInfo emptyInfo
    readonly property profileInfo info: controller ? controller.profile : emptyInfo
    readonly property real pad: Dimens.w(24)

    implicitHeight: info.loaded ? column.implicitHeight + 2 * pad : Dimens.h(200)

    LoadingWidget {
        objectName: "profileLoading"
        anchors.centerIn: parent
        visible: !root.info.loaded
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
