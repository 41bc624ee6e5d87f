import QtQuick
import Pivra
import QtQuick.Layouts

// The name inputs the chosen event type asks for (one "Event Name" input when it asks for
// none). What is typed is kept under each field's key, also across changes of the type.
ColumnLayout {
    id: root
    objectName: "dynamicNameFields"
    required property ProjectFormController controller
    spacing: 0

    function showErrors(errors) {
        for (let i = 0; i < repeater.count; ++i) {
            const field = repeater.itemAt(i)
            if (field)
                field.errorText = errors[field.objectName] || ""
        }
    }

    Repeater {
        id: repeater
        model: root.controller ? root.controller.nameInputs : []
        delegate: CustomTextFormField {
            required property var modelData
            objectName: modelData.key
            Layout.fillWidth: true
            label: modelData.label
            hintText: modelData.hint
            text: modelData.text
            onChanged: (value) => root.controller.updateNameField(modelData.fieldName, value)
        }
    }
}
