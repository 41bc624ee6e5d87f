import QtQuick
import Pivra
import QtQuick.Controls

// The details page of the workspace: the loading indicator until the folders are loaded, then
// the hero, the stats row, the detail cards, event information, notes and the delete button.
Item {
    id: root
    objectName: "projectDetails"
    required property ManageProjectController controller
    readonly property var project: controller ? controller.project : ({})
    readonly property bool loading: controller ? controller.isLoading : true

    implicitHeight: loading ? Dimens.h(300) : column.implicitHeight

    LoadingWidget {
        objectName: "projectDetailsLoading"
        anchors.centerIn: parent
        visible: root.loading
    }

    Column {
        id: column
        width: parent.width
        visible: !root.loading
        spacing: 0

        ProjectHeroSection {
            width: parent.width
            controller: root.controller
            project: root.project
        }
        Item { width: 1; height: Dimens.h(16) }
        Column {
            x: Dimens.w(16)
            width: parent.width - 2 * Dimens.w(16)
            spacing: Dimens.h(16)

            ProjectStatsSection { width: parent.width; project: root.project }
            SectionHeader { width: parent.width; text: "Project Details" }
            ProjectDetailsCards { width: parent.width; project: root.project }
            EventInfoCard { width: parent.width; project: root.project }
            NotesSection {
                width: parent.width
                project: root.project
                onEditRequested: root.controller.openEditForm()
            }
            DeleteProjectButton {
                width: parent.width
                onDeleteRequested: root.controller.confirmDeleteProject()
            }
            Item { width: 1; height: Dimens.h(8) }
        }
    }
}
