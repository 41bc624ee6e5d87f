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

    heading: "Edit Profile"

    // The field holds the current name whenever the profile changes.
    readonly property string currentName: info.name
    onCurrentNameChanged: nameField.text = currentName
    Component.onCompleted: nameField.text = currentName

    function save() {
        if (nameField.validate().length > 0 || !controller)
            return
        controller.updateProfileName(nameField.text)
    }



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
    AppButton {
        objectName: "saveProfileButton"
        text: "Save Changes"
        iconName: "save"
        onClicked: root.save()
    }
}
