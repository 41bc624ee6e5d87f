import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The password change: the current password, the new one twice, the requirements and the
// button. The fields start empty and hidden each time the card is built.
HomeCard {
    id: root
    objectName: "passwordChangeCard"
    required property HomeController controller

    heading: "Change Password"
    iconName: "lock"

    function submit() {
        if (!controller)
            return
        // Every field shows its error at once.
        const current = currentField.validate()
        const fresh = newField.validate()
        const confirm = confirmField.validate()
        if (current.length > 0 || fresh.length > 0 || confirm.length > 0)
            return
        controller.submitPasswordChange(currentField.text, newField.text)
    }

    Connections {
        target: root.controller
        function onPasswordChangeSucceeded() {
            currentField.clear()
            newField.clear()
            confirmField.clear()
        }
    }



    ProfileTextField {
        id: currentField
        objectName: "currentPasswordField"
        Layout.fillWidth: true
        label: "Current Password"
        hintText: "Enter your current password"
        iconName: "lock_outline"
        password: true
        validator: function(value) { return root.controller ? root.controller.checkCurrentPassword(value) : "" }
        onSubmitted: newField.input.forceActiveFocus()
    }
    ProfileTextField {
        id: newField
        objectName: "newPasswordField"
        Layout.fillWidth: true
        label: "New Password"
        hintText: "Enter your new password"
        iconName: "lock_outline"
        password: true
        validator: function(value) { return root.controller ? root.controller.checkNewPassword(value) : "" }
        onSubmitted: confirmField.input.forceActiveFocus()
        // The confirmation is compared with this field: check it again as this one changes.
        onTextChanged: if (confirmField.errorText.length > 0) confirmField.validate()
    }
    ProfileTextField {
        id: confirmField
        objectName: "confirmPasswordField"
        Layout.fillWidth: true
        label: "Confirm Password"
        hintText: "Confirm your new password"
        iconName: "lock_outline"
        password: true
        validator: function(value) { return root.controller ? root.controller.checkConfirmPassword(value, newField.text) : "" }
        onSubmitted: root.submit()
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: requirements.implicitHeight + Dimens.h(12) * 2
        radius: Dimens.r(12)
        color: AppTheme.alpha(AppTheme.primary, 0.08)
        border.width: 1
        border.color: AppTheme.alpha(AppTheme.primary, 0.3)
        RowLayout {
            id: requirements
            anchors.fill: parent
            anchors.leftMargin: Dimens.w(14)
            anchors.rightMargin: Dimens.w(14)
            spacing: Dimens.w(10)
            MaterialIcon {
                Layout.alignment: Qt.AlignTop
                name: "info"
                size: Dimens.sp(20)
                color: AppTheme.primary
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Dimens.h(4)
                Label {
                    text: "Password Requirements"
                    font: AppTextStyle.titleSmall
                    color: AppTheme.black
                    textFormat: Text.PlainText
                }
                Repeater {
                    model: ["• Minimum 8 characters", "• Include at least one uppercase letter",
                            "• Include at least one number"]
                    delegate: Label {
                        required property string modelData
                        Layout.fillWidth: true
                        text: modelData
                        font: AppTextStyle.body2
                        color: AppTheme.textOnSurface
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                    }
                }
            }
        }
    }

    AppButton {
        objectName: "changePasswordButton"
        text: "Change Password"
        iconName: "lock_reset"
        onClicked: root.submit()
    }
}
