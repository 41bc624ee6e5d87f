import QtQuick
import Pivra
import QtQuick.Controls

// The forgot-password screen: an app bar with its name and the back arrow, and a line of text.
Rectangle {
    id: root
    objectName: "forgotPasswordView"
    color: AppTheme.surface

    BackAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: "ForgotPasswordView"
        onBackClicked: Navigator.back()
    }

    Label {
        objectName: "forgotPasswordText"
        anchors.centerIn: parent
        text: "ForgotPasswordView is working"
        font: AppTextStyle.regular20
        color: AppTheme.textOnSurface
        textFormat: Text.PlainText
    }
}
