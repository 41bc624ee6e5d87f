import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// A labelled, filled text field of the profile forms: a leading icon, an optional eye button
// for passwords, an optional information icon with a tooltip for read-only values, and the
// error line. `validator` returns an error text or "" and is run by validate().
ColumnLayout {
    id: root

    property string label
    property string hintText
    property string iconName
    property alias text: field.text
    property bool password: false
    property bool revealed: false
    property bool locked: false // read-only and disabled
    property string tooltip
    property string errorText
    property var validator
    readonly property alias input: field

    signal submitted()

    // Runs the check; shows and returns its error ("" when valid).
    function validate() {
        errorText = validator ? (validator(field.text) || "") : ""
        return errorText
    }
    function nameAfterEcho(echoMode) { return label }
    function clear() {
        field.text = ""
        errorText = ""
        revealed = false
    }

    spacing: Dimens.h(6)

    Label {
        text: root.label
        font: AppTextStyle.titleSmall
        color: AppTheme.black
        textFormat: Text.PlainText
    }

    TextField {
        id: field
        objectName: "input"
        Layout.fillWidth: true
        enabled: !root.locked
        readOnly: root.locked
        echoMode: root.password && !root.revealed ? TextInput.Password : TextInput.Normal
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
        color: root.locked ? AppTheme.grey : AppTheme.textOnSurface
        selectByMouse: true
        leftPadding: Dimens.w(14) + leading.width + Dimens.w(10)
        rightPadding: Dimens.w(10) + trailing.width + Dimens.w(6)
        topPadding: Math.max(10, Dimens.h(12))
        bottomPadding: Math.max(10, Dimens.h(12))
        Accessible.role: Accessible.EditableText
        // Named again after each change of the echo mode: Qt 6.4 drops the name of a text field
        // that becomes a password field.
        Accessible.name: root.nameAfterEcho(echoMode)
        Accessible.passwordEdit: root.password && !root.revealed
        // Any change, also one made through the accessibility interface.
        onTextChanged: if (root.errorText.length > 0) root.validate()
        onAccepted: root.submitted()

        background: Rectangle {
            radius: Dimens.r(8)
            color: root.locked ? AppTheme.fieldFillLocked : AppTheme.fieldFill
            border.width: root.errorText.length > 0 || field.activeFocus ? Math.max(1, Dimens.r(2)) : 0
            border.color: root.errorText.length > 0 ? AppTheme.error : AppTheme.primary
        }

        MaterialIcon {
            id: leading
            anchors.left: parent.left
            anchors.leftMargin: Dimens.w(14)
            anchors.verticalCenter: parent.verticalCenter
            name: root.iconName
            size: Math.max(18, Dimens.sp(20))
            color: AppTheme.grey
        }

        Row {
            id: trailing
            anchors.right: parent.right
            anchors.rightMargin: Dimens.w(6)
            anchors.verticalCenter: parent.verticalCenter

            ToolButton {
                objectName: "revealButton"
                visible: root.password
                implicitWidth: Math.max(32, Dimens.h(36))
                implicitHeight: implicitWidth
                padding: 0
                focusPolicy: Qt.NoFocus
                Accessible.role: Accessible.Button
                Accessible.name: (root.revealed ? "Hide " : "Show ") + root.label
                Accessible.onPressAction: root.revealed = !root.revealed
                onClicked: root.revealed = !root.revealed
                // An open eye while hidden, a crossed-out eye while shown.
                contentItem: MaterialIcon {
                    name: root.revealed ? "visibility_off" : "visibility"
                    color: AppTheme.grey
                    size: Math.max(18, Dimens.sp(20))
                }
            }
            AbstractButton {
                id: info
                objectName: "infoButton"
                visible: root.tooltip.length > 0
                implicitWidth: Math.max(32, Dimens.h(36))
                implicitHeight: implicitWidth
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: root.tooltip
                Accessible.onPressAction: info.clicked()
                ToolTip.visible: hovered || pressed || visualFocus
                ToolTip.text: root.tooltip
                ToolTip.delay: 300
                contentItem: MaterialIcon {
                    name: "info_outline"
                    color: AppTheme.grey
                    size: Math.max(18, Dimens.sp(20))
                }
            }
        }
    }

    FieldErrorLine {
        Layout.fillWidth: true
        Layout.leftMargin: Dimens.w(12)
        text: root.errorText
        textName: "errorText"
    }
}
