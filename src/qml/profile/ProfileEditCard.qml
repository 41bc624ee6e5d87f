import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The display-name form, with the e-mail address and phone number shown read-only.
HomeCard {
    id: root
    objectName: "profileEditCard"
    required property HomeController controller
    required property profileInfo info
    readonly property real pad: Dimens.w(20)

    implicitHeight: column.implicitHeight + 2 * pad

    // The field holds the current name whenever the profile changes.
    readonly property string currentName: info.name
    onCurrentNameChanged: nameField.text = currentName
    Component.onCompleted: nameField.text = currentName

    function save() {
        if (nameField.validate().length > 0 || !controller)
            return
        controller.updateProfileName(nameField.text)
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: root.pad
        spacing: Dimens.h(14)

        Label {
            text: "Edit Profile"
            font: AppTextStyle.titleMedium
            color: AppTheme.black
            textFormat: Text.PlainText
            Accessible.role: Accessible.Heading
        }
        HomeDivider {}

        ProfileTextField {
            id: nameField
            objectName: "displayNameField"
            Layout.fillWidth: true
            label: "Display Name"
            hintText: "Enter your display name"
            iconName: "person"
            validator: function(value) { return root.controller ? root.controller.checkDisplayName(value) : "" }
            onSubmitted: root.save()
        }
        ProfileTextField {
            objectName: "emailAddressField"
            Layout.fillWidth: true
            label: "Email Address"
            iconName: "email"
            locked: true
            text: root.info.email
            tooltip: "Email cannot be changed"
        }
        ProfileTextField {
            objectName: "phoneNumberField"
            visible: root.info.hasPhone
            Layout.fillWidth: true
            label: "Phone Number"
            iconName: "phone"
            locked: true
            text: root.info.phone
            tooltip: "Phone number cannot be changed"
        }
        ProfileActionButton {
            objectName: "saveProfileButton"
            text: "Save Changes"
            iconName: "save"
            onClicked: root.save()
        }
    }
}
