import QtQuick
import Pivra
import QtQuick.Controls

// The Projects section of the home screen: a header with "Create Project" and the grid of
// project cards, as many columns as 250-pixel slots fit in the width. The page around it
// scrolls. Without any project, the empty state; while the very first page is on its way, the
// loading indicator.
Item {
    id: root
    objectName: "allProjectsBody"
    required property ProjectController controller

    readonly property bool empty: controller ? controller.isEmpty : true
    readonly property bool firstLoad: empty && controller && controller.isLoading
    readonly property int columns: Math.max(1, Math.floor(width / 250))
    readonly property real gap: 8

    implicitHeight: firstLoad ? loading.implicitHeight
                  : empty ? emptyState.implicitHeight
                  : content.implicitHeight

    LoadingWidget {
        id: loading
        anchors.centerIn: parent
        visible: root.firstLoad
    }

    EmptyProjectWidget {
        id: emptyState
        anchors.fill: parent
        visible: root.empty && !root.firstLoad
    }

    Column {
        id: content
        objectName: "projectsContent"
        width: parent.width
        visible: !root.empty
        spacing: Dimens.h(16)
        topPadding: Dimens.h(16)
        bottomPadding: Dimens.h(24)

        Item {
            width: parent.width
            implicitHeight: Math.max(heading.implicitHeight, createButton.implicitHeight)
            Label {
                id: heading
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: "All projects"
                font: AppTextStyle.titleLarge
                color: AppTheme.black
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
            }
            CreateProjectButton {
                id: createButton
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        Grid {
            id: grid
            objectName: "projectGrid"
            width: parent.width
            columns: root.columns
            rowSpacing: root.gap
            columnSpacing: root.gap
            readonly property real cardWidth: (width - (columns - 1) * columnSpacing) / columns

            Repeater {
                model: root.controller ? root.controller.model : null
                delegate: ProjectCard {
                    width: grid.cardWidth
                    height: Dimens.h(280)
                    onClicked: root.controller.openProject(index)
                }
            }
        }
    }
}
