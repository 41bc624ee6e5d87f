import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The one dialog of a role change: the four roles to choose from, "Update Role" sends the chosen
// one once, "Cancel" sends nothing. Open while the controller has a role change open.
Popup {
    id: root
    objectName: "roleChangePopup"
    required property TeamManagementController controller

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 340
    modal: true
    dim: true
    padding: Dimens.gap24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    visible: controller && controller.roleChangeOpen
    // Closed by Escape or a click outside: the change is dropped.
    onClosed: if (controller && controller.roleChangeOpen) controller.cancelRoleChange()

    background: Rectangle {
        radius: Dimens.radiusLarge
        color: AppTheme.surface
    }

    contentItem: ColumnLayout {
        objectName: "roleChangeDialog"
        spacing: Dimens.gap12
        Accessible.role: Accessible.Dialog
        Accessible.name: "Change Role"

        Label {
            text: "Change Role"
            font: AppTextStyle.titleLarge
            color: AppTheme.textOnSurface
            textFormat: Text.PlainText
            Accessible.role: Accessible.Heading
        }
        Label {
            objectName: "roleChangeMessage"
            Layout.fillWidth: true
            text: "Change role for " + (root.controller ? root.controller.roleChangeMemberName : "")
            font: AppTextStyle.body2
            color: AppTheme.textMuted
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
        Label {
            text: "Select Role"
            font: AppTextStyle.titleSmall
            color: AppTheme.textOnSurface
            textFormat: Text.PlainText
        }
        Repeater {
            model: root.controller.roleChoices()
            delegate: RadioButton {
                required property var modelData
                objectName: "roleChoice_" + modelData.value
                text: modelData.label
                checked: root.controller && root.controller.roleChangeRole === modelData.value
                Accessible.onPressAction: clicked()
                onClicked: root.controller.roleChangeRole = modelData.value
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Dimens.gap8
            Item { Layout.fillWidth: true }
            AppTextButton {
                objectName: "roleChangeCancel"
                text: "Cancel"
                onClicked: root.controller.cancelRoleChange()
            }
            AppButton {
                objectName: "roleChangeUpdate"
                text: "Update Role"
                iconName: "check"
                onClicked: root.controller.confirmRoleChange()
            }
        }
    }
}
