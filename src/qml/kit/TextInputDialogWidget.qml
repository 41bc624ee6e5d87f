import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The one-field text dialog (add folder, rename). Submitting an empty field shows the error
// and keeps the dialog open.
DialogPanel {
    id: panel
    required property TextInputDialogController controller

    function dismiss() { controller.cancel() }
    function focusFirst() { field.focusField() }

    Item { width: 1; height: 18 }
    Label {
        width: parent.width
        text: panel.controller.title
        font: AppTextStyle.titleLarge
        color: AppTheme.black
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
    }
    Item { width: 1; height: 24 }
    CustomTextFormField {
        id: field
        objectName: "dialogField"
        width: parent.width
        hintText: panel.controller.hintText
        text: panel.controller.text
        onChanged: (value) => panel.controller.text = value
        onFieldSubmitted: (value) => { panel.controller.text = value; panel.controller.submit() }
    }
    // Written on every change: the field clears its error line itself while the user types,
    // which would end a plain binding and hide the next submit's error.
    Connections {
        target: panel.controller
        function onErrorTextChanged() { field.errorText = panel.controller.errorText }
    }
    Item { width: 1; height: 12 }
    RowLayout {
        width: parent.width
        Item { Layout.fillWidth: true }
        AppTextButton {
            objectName: "cancelButton"
            text: "Cancel"
            textColor: AppTheme.red
            onClicked: panel.controller.cancel()
        }
        Item { Layout.preferredWidth: Dimens.w(16) }
        AppTextButton {
            objectName: "submitButton"
            text: panel.controller.positiveButtonText
            onClicked: panel.controller.submit()
        }
        Item { Layout.fillWidth: true }
    }
    Item { width: 1; height: 36 }
}
