import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// A labelled text field: the label above, then an outlined field with an optional hint, suffix
// icon and error line. `validator` returns an error text or "" and is run by validate(). The
// field's accessible name is its label (or its hint without a label), in password mode too, where
// screen readers read the dots the field shows; `text` follows whatever the field holds, typed,
// pasted or set through the accessibility interface.
ColumnLayout {
    id: root

    property string label
    property string text
    property string initialValue
    property bool obscureText: false
    property Component suffixIcon
    property string keyboardType: "text" // text, email, phone, number
    property int maxLines: 1
    property bool readOnly: false
    property string hintText
    property var validator
    property string errorText
    property real horizontalSpacing: 16
    property real verticalSpacing: 12
    readonly property Item input: maxLines > 1 ? area : line
    // What screen readers call the field: its label, or its hint when it has none.
    readonly property string accessibleName: label.length > 0 ? label : hintText

    signal changed(string text)
    signal fieldSubmitted(string text)
    signal tapped()

    // Runs the validator; shows and returns its error ("" when valid).
    function validate() {
        errorText = validator ? (validator(text) || "") : ""
        return errorText
    }
    function focusField() { input.forceActiveFocus() }

    function edited(value) {
        root.text = value
        if (errorText.length > 0)
            validate()
        changed(value)
    }

    spacing: 0
    Component.onCompleted: if (initialValue.length > 0 && text.length === 0) text = initialValue

    Item { Layout.preferredHeight: 8 }

    Label {
        visible: root.label.length > 0
        text: root.label
        color: AppTheme.black
        font: AppTextStyle.body1
        textFormat: Text.PlainText
        Layout.bottomMargin: 8
    }

    TextField {
        id: line
        objectName: "field"
        visible: root.maxLines <= 1
        Layout.fillWidth: true
        text: root.text
        echoMode: root.obscureText ? TextInput.Password : TextInput.Normal
        readOnly: root.readOnly
        // Set only once the style's placeholder reads it as plain text: a hint can come from the
        // service, and markup in it must not be read (nor an image in it fetched) even once.
        property bool placeholderIsPlain: false
        placeholderText: placeholderIsPlain ? root.hintText : ""
        placeholderTextColor: AppTheme.hint
        // Read by TextFieldAccessibility, which names the field even in password mode.
        readonly property string accessibleName: root.accessibleName
        Component.onCompleted: {
            Utils.showPlaceholderAsPlainText(this)
            placeholderIsPlain = true
            TextFieldAccessibility.attach(this)
        }
        font: AppTextStyle.body2
        color: AppTheme.textOnSurface
        selectByMouse: true
        leftPadding: root.horizontalSpacing
        rightPadding: root.horizontalSpacing + (suffix.item ? suffix.item.implicitWidth + 12 : 0)
        topPadding: root.verticalSpacing
        bottomPadding: root.verticalSpacing
        inputMethodHints: root.keyboardType === "email" ? Qt.ImhEmailCharactersOnly
                        : root.keyboardType === "number" ? Qt.ImhDigitsOnly
                        : root.keyboardType === "phone" ? Qt.ImhDialableCharactersOnly : Qt.ImhNone
        Accessible.ignored: !visible
        // Any change counts, typed or not: assistive tools and test drivers set the text through
        // the accessibility interface, which does not report an edit.
        onTextChanged: if (text !== root.text) root.edited(text)
        onAccepted: root.fieldSubmitted(text)
        background: FieldBackground { owner: root; focused: line.activeFocus }
        TapHandler { onTapped: root.tapped() }
    }

    TextArea {
        id: area
        objectName: "area"
        visible: root.maxLines > 1
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(contentHeight, font.pixelSize * 1.45 * root.maxLines)
                                + topPadding + bottomPadding
        text: root.text
        readOnly: root.readOnly
        wrapMode: TextEdit.Wrap
        // Set only once the style's placeholder reads it as plain text: a hint can come from the
        // service, and markup in it must not be read (nor an image in it fetched) even once.
        property bool placeholderIsPlain: false
        placeholderText: placeholderIsPlain ? root.hintText : ""
        placeholderTextColor: AppTheme.hint
        Component.onCompleted: {
            Utils.showPlaceholderAsPlainText(this)
            placeholderIsPlain = true
        }
        font: AppTextStyle.body2
        color: AppTheme.textOnSurface
        selectByMouse: true
        leftPadding: root.horizontalSpacing
        rightPadding: root.horizontalSpacing
        topPadding: root.verticalSpacing
        bottomPadding: root.verticalSpacing
        Accessible.role: Accessible.EditableText
        Accessible.name: root.accessibleName
        Accessible.ignored: !visible
        onTextChanged: if (text !== root.text) root.edited(text)
        background: FieldBackground { owner: root; focused: area.activeFocus }
    }

    Loader {
        id: suffix
        parent: line
        visible: root.maxLines <= 1
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: root.suffixIcon
    }

    FieldErrorLine {
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.leftMargin: root.horizontalSpacing
        text: root.errorText
        textName: "fieldErrorText"
    }

    Item { Layout.preferredHeight: 8 }
}
