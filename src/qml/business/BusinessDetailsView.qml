import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The contact details: read-only until "Edit", then a form that is checked and saved; leaving
// edit mode without saving brings the saved values back.
Item {
    id: root
    objectName: "businessDetailsView"
    required property BusinessDetailsController controller
    readonly property bool editing: controller && controller.editMode

    BusinessReadState {
        anchors.fill: parent
        controller: root.controller
    }

    // One field: an outlined text field while editing, otherwise a box with its text.
    component DetailField: Item {
        id: field
        property string label
        property string value
        property string errorText
        property string keyboardType: "text"
        property int lines: 1
        property bool editing: false
        signal edited(string text)

        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        implicitHeight: field.editing ? editor.implicitHeight : shown.implicitHeight

        CustomTextFormField {
            id: editor
            objectName: "field_" + field.label
            visible: field.editing
            width: parent.width
            label: field.label
            hintText: "Enter " + field.label.toLowerCase()
            keyboardType: field.keyboardType
            maxLines: field.lines
            text: field.value
            onChanged: (text) => field.edited(text)
        }
        // The field's own message goes while typing; a refused save brings the controller's back.
        Binding {
            target: editor
            property: "errorText"
            value: field.errorText
        }
        Binding {
            target: editor
            property: "text"
            value: field.value
            when: !field.editing
        }

        ColumnLayout {
            id: shown
            objectName: "shown_" + field.label
            visible: !field.editing
            width: parent.width
            spacing: 0
            Item { Layout.preferredHeight: 8 }
            Label {
                text: field.label
                font: AppTextStyle.body1
                color: AppTheme.black
                textFormat: Text.PlainText
                Layout.bottomMargin: 8
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: valueText.implicitHeight + 24
                radius: Dimens.radius
                color: AppTheme.fieldFillLocked
                border.color: AppTheme.outline
                Label {
                    id: valueText
                    x: 16
                    y: 12
                    width: parent.width - 32
                    text: field.value.length > 0 ? field.value : "Not set"
                    color: field.value.length > 0 ? AppTheme.textOnSurface : AppTheme.grey
                    font: AppTextStyle.body2
                    wrapMode: Text.Wrap
                    maximumLineCount: field.lines
                    elide: Text.ElideRight
                    lineHeightMode: Text.FixedHeight
                    lineHeight: font.pixelSize * 1.45
                    height: Math.max(implicitHeight, lineHeight * field.lines)
                    textFormat: Text.PlainText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: field.label + ": " + text
                }
            }
        }
    }

    Flickable {
        anchors.fill: parent
        visible: root.controller && !root.controller.isLoading && root.controller.loadError.length === 0
        contentHeight: content.implicitHeight + 2 * Dimens.gap24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: Dimens.gap24
            y: Dimens.gap24
            width: parent.width - 2 * Dimens.gap24
            spacing: 0

            AppCard {
                Layout.fillWidth: true
                heading: "Business Details"
                iconName: "business"
                headingName: "businessDetailsTitle"
                actions: AppIconButton {
                    objectName: "detailsEditToggle"
                    text: root.editing ? "Cancel" : "Edit Business Details"
                    iconName: root.editing ? "close" : "edit"
                    iconColor: root.editing ? AppTheme.redDark : AppTheme.blue
                    style: "tinted"
                    onClicked: root.controller.toggleEditMode()
                }

                Label {
                    width: parent.width
                    text: "Basic Information"
                    font: AppTextStyle.titleSmall
                    color: AppTheme.textMuted
                    textFormat: Text.PlainText
                    Accessible.role: Accessible.Heading
                }

                GridLayout {
                    id: form
                    objectName: "businessDetailsForm"
                    width: parent.width
                    // Two columns when there is room, the left one first.
                    readonly property bool twoColumns: width > 600
                    flow: GridLayout.TopToBottom
                    rows: twoColumns ? 3 : 6
                    columnSpacing: Dimens.gap24
                    rowSpacing: Dimens.gap8

                    DetailField {
                        editing: root.editing
                        label: "Business Name"
                        value: root.controller.name
                        errorText: root.controller.nameError
                        onEdited: (text) => root.controller.name = text
                    }
                    DetailField {
                        editing: root.editing
                        label: "Email Address"
                        keyboardType: "email"
                        value: root.controller.email
                        errorText: root.controller.emailError
                        onEdited: (text) => root.controller.email = text
                    }
                    DetailField {
                        editing: root.editing
                        label: "Phone Number"
                        keyboardType: "phone"
                        value: root.controller.phone
                        onEdited: (text) => root.controller.phone = text
                    }
                    DetailField {
                        editing: root.editing
                        label: "Website"
                        value: root.controller.website
                        onEdited: (text) => root.controller.website = text
                    }
                    DetailField {
                        editing: root.editing
                        label: "Address"
                        lines: 2
                        value: root.controller.address
                        onEdited: (text) => root.controller.address = text
                    }
                    DetailField {
                        editing: root.editing
                        label: "Description"
                        lines: 3
                        value: root.controller.description
                        onEdited: (text) => root.controller.description = text
                    }
                }

                AppButton {
                    objectName: "detailsSave"
                    visible: root.editing
                    text: "Save Changes"
                    iconName: "save"
                    onClicked: root.controller.saveBusiness()
                }
            }
        }
    }
}
