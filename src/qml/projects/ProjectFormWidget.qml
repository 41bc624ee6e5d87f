import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The project form in its card: heading, the fields in two columns (stacked when the card is
// 600 wide or less), and Cancel / the main button. Fields are checked when the form is
// submitted; each shows its message under it.
AppCard {
    id: root
    objectName: "projectFormWidget"
    required property ProjectFormController controller
    readonly property bool editing: controller ? controller.isEditMode : false
    readonly property bool busy: controller ? controller.isLoading : false
    readonly property bool wide: width - 2 * padding > 600

    radius: Dimens.radiusLarge
    elevation: 2
    padding: Dimens.gap24

    function errorOf(key) {
        const errors = controller ? controller.errors : ({})
        return errors[key] || ""
    }
    Connections {
        target: root.controller
        function onErrorsChanged() {
            titleField.errorText = root.errorOf("title")
            eventType.errorText = root.errorOf("eventType")
            eventStatus.errorText = root.errorOf("status")
            dateField.errorText = root.errorOf("date")
            venueField.errorText = root.errorOf("venue")
            addressField.errorText = root.errorOf("venueAddress")
            names.showErrors(root.controller.errors)
        }
    }

    Column {
        width: parent.width
        spacing: Dimens.h(16)

        Label {
            objectName: "formHeading"
            text: root.editing ? "Edit Project" : "Create New Project"
            font: AppTextStyle.titleExtraLarge
            color: AppTheme.black
            textFormat: Text.PlainText
            Accessible.role: Accessible.Heading
        }

        GridLayout {
            id: columns
            objectName: "formColumns"
            width: parent.width
            columns: root.wide ? 2 : 1
            columnSpacing: Dimens.gap20
            rowSpacing: Dimens.gap16

            ColumnLayout {
                id: leftColumn
                objectName: "formLeftColumn"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                spacing: 0

                CustomTextFormField {
                    id: titleField
                    objectName: "titleField"
                    visible: root.editing
                    Layout.fillWidth: true
                    label: "Event Title"
                    hintText: "Enter event title"
                    text: root.controller ? root.controller.title : ""
                    onChanged: (value) => root.controller.updateTitle(value)
                }
                EventTypeDropdown {
                    id: eventType
                    Layout.fillWidth: true
                    controller: root.controller
                }
                DynamicNameFields {
                    id: names
                    Layout.fillWidth: true
                    controller: root.controller
                }
                EventStatusDropdown {
                    id: eventStatus
                    Layout.fillWidth: true
                    controller: root.controller
                }
            }

            ColumnLayout {
                id: rightColumn
                objectName: "formRightColumn"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                spacing: 0

                DatePickerField {
                    id: dateField
                    Layout.fillWidth: true
                    picker: root.controller ? root.controller.datePicker : null
                }
                CustomTextFormField {
                    id: venueField
                    objectName: "venueField"
                    Layout.fillWidth: true
                    label: "Venue Name"
                    hintText: "Enter venue name"
                    text: root.controller ? root.controller.venue : ""
                    onChanged: (value) => root.controller.updateVenue(value)
                }
                CustomTextFormField {
                    id: addressField
                    objectName: "venueAddressField"
                    Layout.fillWidth: true
                    label: "Venue Address"
                    hintText: "Enter venue address"
                    maxLines: 2
                    text: root.controller ? root.controller.venueAddress : ""
                    onChanged: (value) => root.controller.updateVenueAddress(value)
                }
                CustomTextFormField {
                    id: noteField
                    objectName: "noteField"
                    Layout.fillWidth: true
                    label: "Notes (Optional)"
                    hintText: "Enter additional notes"
                    maxLines: 3
                    text: root.controller ? root.controller.note : ""
                    onChanged: (value) => root.controller.updateNote(value)
                }
            }
        }

        RowLayout {
            width: parent.width
            spacing: Dimens.gap12
            Item { Layout.fillWidth: true }
            AppTextButton {
                objectName: "formCancelButton"
                text: "Cancel"
                enabled: !root.busy
                onClicked: root.controller.cancelForm()
            }
            CustomButton {
                objectName: "formSubmitButton"
                text: root.editing ? "Update Project" : "Create Project"
                isLoading: root.busy
                onClicked: root.controller.submitForm()
            }
        }
    }
}
