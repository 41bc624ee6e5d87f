import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The sign-in form: a single centred column. The field checks run when "Login" is pressed;
// afterwards a field re-checks itself while the user corrects it.
Rectangle {
    id: root
    objectName: "loginView"
    required property LoginController controller
    color: AppTheme.surface

    // The controller goes with the route, a moment before this screen's exit transition ends.
    readonly property bool obscure: controller ? controller.obscurePassword : true

    Connections {
        target: root.controller
        function onFieldErrorsChanged() {
            emailField.errorText = root.controller.emailError
            passwordField.errorText = root.controller.passwordError
        }
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, form.implicitHeight + 2 * Dimens.h(16))
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: form
            objectName: "loginForm"
            width: Math.min(Dimens.w(300), parent.width - 2 * Dimens.w(16))
            anchors.centerIn: parent
            spacing: 0

            Item { Layout.preferredHeight: Dimens.kSizedBoxH8 }
            Label {
                objectName: "loginHeading"
                text: "Login"
                font: AppTextStyle.titleExtraLarge
                color: AppTheme.black
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
            }
            Item { Layout.preferredHeight: Dimens.kSizedBoxH12 }
            Label {
                text: "Welcome Back!"
                font: AppTextStyle.titleMedium
                color: AppTheme.textOnSurface
                textFormat: Text.PlainText
            }
            Item { Layout.preferredHeight: Dimens.kSizedBoxH4 }
            Label {
                Layout.fillWidth: true
                text: "Login with your username and password"
                font: AppTextStyle.body2
                color: AppTheme.hint
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
            Item { Layout.preferredHeight: Dimens.kSizedBoxH16 }

            CustomTextFormField {
                id: emailField
                objectName: "emailField"
                Layout.fillWidth: true
                label: "Email Id"
                keyboardType: "email"
                initialValue: root.controller ? root.controller.email : ""
                validator: function(value) { return root.controller.checkEmail(value) }
                onChanged: (text) => root.controller.email = text
                onFieldSubmitted: passwordField.focusField()
            }

            CustomTextFormField {
                id: passwordField
                objectName: "passwordField"
                Layout.fillWidth: true
                label: "Password"
                obscureText: root.obscure
                initialValue: root.controller ? root.controller.password : ""
                validator: function(value) { return root.controller.checkPassword(value) }
                onChanged: (text) => root.controller.password = text
                onFieldSubmitted: root.controller.login()
                suffixIcon: Component {
                    ToolButton {
                        objectName: "togglePasswordButton"
                        implicitWidth: Math.max(32, Dimens.h(36))
                        implicitHeight: implicitWidth
                        padding: 0
                        focusPolicy: Qt.NoFocus
                        Accessible.role: Accessible.Button
                        Accessible.name: root.obscure ? "Show password" : "Hide password"
                        Accessible.onPressAction: root.controller.toggleObscure()
                        onClicked: root.controller.toggleObscure()
                        contentItem: MaterialIcon {
                            name: root.obscure ? "visibility_off" : "visibility"
                            color: AppTheme.grey
                            size: Math.max(18, Dimens.sp(20))
                        }
                    }
                }
            }

            Item { Layout.preferredHeight: Dimens.kSizedBoxH12 }
            CustomButton {
                objectName: "loginButton"
                Layout.fillWidth: true
                text: "Login"
                onPressedAction: root.controller.login()
            }
            Item { Layout.preferredHeight: Dimens.kSizedBoxH8 }
            AppTextButton {
                objectName: "forgotPasswordButton"
                Layout.alignment: Qt.AlignHCenter
                text: "Forgot Password?"
                onClicked: root.controller.goToForgotPassword()
            }
            Item { Layout.preferredHeight: Dimens.kSizedBoxH8 }
        }
    }
}
