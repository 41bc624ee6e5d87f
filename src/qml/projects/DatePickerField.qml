import QtQuick
import Pivra
import QtQuick.Controls

// "Event Date *": a read-only field showing the chosen date; a click opens the date picker.
CustomTextFormField {
    id: root
    objectName: "dateField"
    property DatePickerController picker

    label: "Event Date *"
    hintText: "Select event date"
    readOnly: true
    text: picker ? picker.text : ""
    onTapped: if (picker) picker.openPicker()
    suffixIcon: Component {
        MaterialIcon { name: "calendar_today"; size: Dimens.icon; color: AppTheme.primary }
    }
    Connections {
        target: root.picker
        function onDateChanged() {
            root.text = root.picker.text
            if (root.text.length > 0)
                root.errorText = ""
        }
    }
    // The keyboard opens the picker too.
    Component.onCompleted: root.input.Keys.pressed.connect(function(event) {
        if (root.picker && (event.key === Qt.Key_Space || event.key === Qt.Key_Return
                            || event.key === Qt.Key_Enter)) {
            root.picker.openPicker()
            event.accepted = true
        }
    })
}
