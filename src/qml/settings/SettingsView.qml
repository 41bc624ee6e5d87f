import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The settings section: signing out of this device, the upload speed limit, and the program's
// version.
Item {
    id: root
    objectName: "settingsView"
    required property HomeController controller
    readonly property real pad: Dimens.w(24)

    implicitHeight: column.implicitHeight + 2 * pad

    ColumnLayout {
        id: column
        x: root.pad
        y: root.pad
        width: root.width - 2 * root.pad
        spacing: 0

        PageTitle { text: "Settings" }

        // Account
        HomeCard {
            objectName: "accountCard"
            Layout.fillWidth: true
            heading: "Account"
            iconName: "account_circle"

            Rectangle {
                objectName: "logoutBox"
                Layout.fillWidth: true
                implicitHeight: logoutColumn.implicitHeight + Dimens.h(16) * 2
                radius: Dimens.r(12)
                color: AppTheme.redPale
                border.width: 1
                border.color: AppTheme.red

                ColumnLayout {
                    id: logoutColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.leftMargin: Dimens.w(16)
                    anchors.rightMargin: Dimens.w(16)
                    spacing: Dimens.h(10)

                    RowLayout {
                        spacing: Dimens.w(8)
                        MaterialIcon { name: "logout"; size: Dimens.sp(22); color: AppTheme.red }
                        Label {
                            text: "Logout"
                            font: AppTextStyle.titleMediumBold
                            color: AppTheme.redInk
                            textFormat: Text.PlainText
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        text: "Sign out from this device. You'll need to sign in again to access your account."
                        font: AppTextStyle.body2
                        color: AppTheme.redDark
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                    }
                    CustomButton {
                        objectName: "logOutButton"
                        Layout.alignment: Qt.AlignHCenter
                        text: "Log Out"
                        onPressedAction: if (root.controller) root.controller.logOut()
                    }
                }
            }
        }

        Item { Layout.preferredHeight: Dimens.h(20) }

        // Uploads
        HomeCard {
            objectName: "uploadsCard"
            Layout.fillWidth: true
            heading: "Uploads"
            iconName: "cloud_upload"

            SwitchRow {
                switchName: "limitUploadSpeedSwitch"
                label: "Limit upload speed"
                caption: "All uploads together stay under this speed, so the venue's connection stays usable for others."
                checked: UploadSettings.limited
                onToggled: UploadSettings.setLimited(!UploadSettings.limited)
            }
            RowLayout {
                spacing: Dimens.gap12
                enabled: UploadSettings.limited
                opacity: enabled ? 1 : 0.5
                SpinBox {
                    id: speed
                    objectName: "uploadSpeedLimit"
                    from: 1
                    to: 1000
                    editable: true
                    value: UploadSettings.limitMbps
                    Accessible.name: "Upload speed limit in Mbit/s"
                    onValueModified: UploadSettings.setLimitMbps(value)
                }
                Label {
                    text: "Mbit/s"
                    font: AppTextStyle.body1
                    color: AppTheme.textOnSurface
                    textFormat: Text.PlainText
                }
            }
        }

        Item { Layout.preferredHeight: Dimens.h(20) }

        // About
        HomeCard {
            objectName: "aboutCard"
            Layout.fillWidth: true
            heading: "About"
            iconName: "info"

            Repeater {
                model: [
                    { key: "appVersion", label: "App Version", value: Qt.application.version },
                    { key: "buildNumber", label: "Build Number", value: "2025.03.027" }
                ]
                delegate: RowLayout {
                    required property var modelData
                    objectName: modelData.key
                    Layout.fillWidth: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.label + ": " + modelData.value
                    Label {
                        Layout.fillWidth: true
                        text: modelData.label
                        font: AppTextStyle.body1
                        color: AppTheme.textOnSurface
                        textFormat: Text.PlainText
                    }
                    Label {
                        objectName: "value"
                        text: modelData.value
                        font: AppTextStyle.titleSmall
                        color: AppTheme.black
                        textFormat: Text.PlainText
                    }
                }
            }

            Label {
                Layout.fillWidth: true
                Layout.topMargin: Dimens.h(6)
                text: "© 2025 Pivra Studio. All rights reserved."
                font: AppTextStyle.caption
                color: AppTheme.grey
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
        }
    }
}
