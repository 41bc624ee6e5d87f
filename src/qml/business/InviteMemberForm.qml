import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The address and role of a new invitation, and the button that sends it.
ColumnLayout {
    id: root
    objectName: "inviteMemberForm"
    required property TeamManagementController controller

    spacing: Dimens.gap12

    RowLayout {
        Layout.fillWidth: true
        spacing: Dimens.gap24

        CustomTextFormField {
            id: emailField
            objectName: "inviteEmail"
            Layout.fillWidth: true
            Layout.preferredWidth: 3
            Layout.alignment: Qt.AlignTop
            label: "Email Address"
            hintText: "Enter email address"
            keyboardType: "email"
            text: root.controller.invitationEmail
            onChanged: (text) => root.controller.invitationEmail = text
            onFieldSubmitted: root.controller.inviteMember()
        }
        // Emptied after a sent invitation, and the controller's message after a refused address.
        Binding { target: emailField; property: "text"; value: root.controller.invitationEmail }
        Binding { target: emailField; property: "errorText"; value: root.controller.invitationEmailError }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            Layout.alignment: Qt.AlignTop
            spacing: 0
            Item { Layout.preferredHeight: 8 }
            Label {
                text: "Role"
                font: AppTextStyle.body1
                color: AppTheme.black
                textFormat: Text.PlainText
                Layout.bottomMargin: 8
            }
            ComboBox {
                objectName: "inviteRole"
                Layout.fillWidth: true
                model: root.controller.roleChoices()
                textRole: "label"
                valueRole: "value"
                currentIndex: indexOfValue(root.controller.invitationRole)
                Material.background: AppTheme.surface
                Accessible.name: "Role"
                onActivated: (index) => root.controller.invitationRole = model[index].value
            }
        }
    }

    CustomButton {
        objectName: "sendInvitation"
        Layout.alignment: Qt.AlignHCenter
        text: "Send Invitation"
        isLoading: root.controller.inviting
        enabled: !root.controller.inviting
        onPressedAction: root.controller.inviteMember()
    }

    Label {
        Layout.fillWidth: true
        text: "Team members will be able to access your business data based on their role permissions."
        font.italic: true
        font.pixelSize: AppTextStyle.caption.pixelSize
        color: AppTheme.grey
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
}
