import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// Covers any screen while the internet cannot be reached. Going back is refused: the back
// arrow (like the window's back action) starts a new check instead; the screen goes away by
// itself when a check succeeds.
Rectangle {
    id: root
    objectName: "noConnectivityView"
    required property ConnectivityController controller
    color: AppTheme.surface

    BackAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        onBackClicked: root.controller.onPopInvokedWithResult(false)
    }

    ColumnLayout {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: bar.height / 2
        width: Math.min(Dimens.w(400), root.width - 2 * Dimens.w(16))
        spacing: 0

        Label {
            objectName: "noConnectivityMessage"
            Layout.fillWidth: true
            text: "Unable to connect to server, please check your internet connectivity"
            font: AppTextStyle.titleLarge
            color: AppTheme.black
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
        Item { Layout.preferredHeight: 2 * Dimens.kSizedBoxH12 }
        Image {
            objectName: "noConnectivityImage"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 120
            Layout.preferredHeight: 120
            source: "qrc:/Pivra/assets/images/no_internet.svg"
            sourceSize.width: 240
            sourceSize.height: 240
            fillMode: Image.PreserveAspectFit
            Accessible.role: Accessible.Graphic
            Accessible.name: "No internet connection"
        }
        Item { Layout.preferredHeight: 2 * Dimens.kSizedBoxH12 }

        Item {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Math.max(checking.width, action.implicitWidth)
            Layout.preferredHeight: Math.max(checking.height, action.implicitHeight)

            BusyIndicator {
                id: checking
                objectName: "checkingIndicator"
                anchors.centerIn: parent
                width: 40
                height: 40
                visible: root.controller.isChecking
                running: visible
                Material.accent: AppTheme.primary
                Accessible.role: Accessible.Indicator
                Accessible.name: "Checking the connection"
            }
            CustomButton {
                id: action
                objectName: "retryButton"
                anchors.centerIn: parent
                visible: !root.controller.isChecking
                text: root.controller.isConnected ? "Go Back" : "Retry"
                onPressedAction: root.controller.retry()
            }
        }
    }
}
