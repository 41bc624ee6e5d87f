import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// What a business section shows before it has a business: the loading indicator while the
// business is read, or why it could not be read with a way to try again.
Item {
    id: root
    required property BusinessDetailsController controller
    readonly property bool ready: controller && !controller.isLoading && controller.loadError.length === 0

    visible: !ready

    LoadingWidget {
        anchors.centerIn: parent
        visible: root.controller && root.controller.isLoading
    }

    ColumnLayout {
        objectName: "businessReadError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Dimens.gap24, 420)
        visible: root.controller && !root.controller.isLoading && root.controller.loadError.length > 0
        spacing: Dimens.gap12

        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "cloud_off"
            size: Dimens.iconHuge
            color: AppTheme.grey
        }
        Label {
            Layout.fillWidth: true
            text: "The business could not be loaded."
            font: AppTextStyle.titleMedium
            color: AppTheme.textOnSurface
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
        Label {
            Layout.fillWidth: true
            text: root.controller ? root.controller.loadError : ""
            font: AppTextStyle.body2
            color: AppTheme.textMuted
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
        AppButton {
            objectName: "businessRetry"
            Layout.alignment: Qt.AlignHCenter
            text: "Try Again"
            iconName: "refresh"
            onClicked: root.controller.reload()
        }
    }
}
