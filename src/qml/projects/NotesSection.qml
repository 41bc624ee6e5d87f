import QtQuick
import Pivra
import QtQuick.Controls

// "Notes": the project's note, with a pencil that opens the form.
ProjectInfoCard {
    id: root
    objectName: "notesSection"
    required property var project
    signal editRequested()
    readonly property string note: project.note || ""

    heading: "Notes"
    iconName: "notes"
    tint: "#009688"
    action: Component {
        ToolButton {
            objectName: "editNotesButton"
            implicitWidth: 36
            implicitHeight: 36
            padding: 0
            ToolTip.visible: hovered
            ToolTip.text: "Edit notes"
            Accessible.name: "Edit notes"
            Accessible.onPressAction: clicked()
            onClicked: root.editRequested()
            contentItem: MaterialIcon { name: "edit"; size: 20; color: AppTheme.grey }
        }
    }

    Rectangle {
        width: parent.width
        height: noteText.implicitHeight + 24
        radius: 8
        color: "#FAFAFA"
        border.width: 1
        border.color: "#E0E0E0"
        Label {
            id: noteText
            objectName: "notesText"
            x: 12
            y: 12
            width: parent.width - 24
            text: root.note.length > 0 ? root.note : "No notes available for this project."
            color: root.note.length > 0 ? AppTheme.textOnSurface : "#BDBDBD"
            font: AppTextStyle.body2
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
    }
}
