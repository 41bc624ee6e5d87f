import QtQuick
import Pivra

// The "Project Options" sheet: edit the project, or delete it after a confirmation.
ProjectSheetPanel {
    id: root
    objectName: "projectOptionsSheet"
    required property ManageProjectController controller

    // A click outside or the window's back action.
    function dismiss() { if (controller) controller.closeSheet() }

    heading: "Project Options"
    onCloseRequested: dismiss()

    ProjectSheetRow {
        objectName: "optionsEditProject"
        text: "Edit Project"
        iconName: "edit"
        onClicked: root.controller.editFromOptions()
    }
    ProjectSheetRow {
        objectName: "optionsDeleteProject"
        text: "Delete Project"
        iconName: "delete"
        iconColor: AppTheme.redDark
        textColor: AppTheme.redDark
        onClicked: root.controller.deleteFromOptions()
    }
}
