import QtQuick
import Pivra
import QtQuick.Controls

// "Notes": the project's note, with a pencil that opens the form.
AppCard {
    id: root
    objectName: "notesSection"
    required property var project
    signal editRequested()
    readonly property string note: project.note || ""

    elevation: 2
    heading: "Notes"
    iconName: "notes"
    iconColor: AppTheme.teal
    actions: AppIconButton {
        objectName: "editNotesButton"
        size: 36
        text: "Edit notes"
        tooltipDelay: 0
        iconName: "edit"
        iconSize: Dimens.icon
        iconColor: AppTheme.grey
        onClicked: root.editRequested()
    }

    Rectangle {
        width: parent.width
        height: noteText.implicitHeight + 2 * Dimens.gap12
        radius: Dimens.radius
        color: AppTheme.noteFill
        border.width: 1
        border.color: AppTheme.outline
        Label {
            id: noteText
            objectName: "notesText"
            x: Dimens.gap12
            y: Dimens.gap12
            width: parent.width - 2 * Dimens.gap12
            text: root.note.length > 0 ? root.note : "No notes available for this project."
            color: root.note.length > 0 ? AppTheme.textOnSurface : AppTheme.textFaint
            font: AppTextStyle.body2
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
    }
}
