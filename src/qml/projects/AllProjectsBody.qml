import QtQuick
import Pivra
import QtQuick.Controls

// The Projects section of the home screen: a header with "Create Project" and the grid of
// project cards, as many columns as 250-pixel slots fit in the width. The grid is virtualised:
// only the rows in view and one around them exist and scrolled-out cards are reused, so a studio
// with hundreds of projects scrolls as lightly as one with twenty. Given a height (the home
// screen gives it the page's), the grid scrolls itself with the header; without one, the section
// is as tall as everything it shows. Without any project, the empty state; while the very first
// page is on its way, the loading indicator.
Item {
    id: root
    objectName: "allProjectsBody"
    required property ProjectController controller

    readonly property bool empty: controller ? controller.isEmpty : true
    readonly property bool firstLoad: empty && controller && controller.isLoading
    readonly property real gap: Dimens.gap8
    readonly property real cardHeight: Dimens.h(280)
    // The home screen sizes this section to the page, which then no longer scrolls it.
    readonly property bool scrollsItself: !empty

    implicitHeight: firstLoad ? loading.implicitHeight
                  : empty ? emptyState.implicitHeight
                  : (grid.headerItem ? grid.headerItem.height : 0)
                    + Math.ceil(grid.count / grid.columns) * grid.cellHeight
                    + (grid.footerItem ? grid.footerItem.height : 0)

    LoadingWidget {
        id: loading
        anchors.horizontalCenter: parent.horizontalCenter
        visible: root.firstLoad
    }

    EmptyProjectWidget {
        id: emptyState
        width: parent.width
        height: implicitHeight
        visible: root.empty && !root.firstLoad
    }

    GridView {
        id: grid
        objectName: "projectGrid"
        anchors.fill: parent
        visible: !root.empty
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        cacheBuffer: Math.max(0, cellHeight)
        keyNavigationEnabled: false
        currentIndex: -1
        model: root.controller ? root.controller.model : null
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        Accessible.role: Accessible.List
        Accessible.name: "All projects"

        readonly property int columns: Math.max(1, Math.floor(width / 250))
        readonly property real cardWidth: (width - (columns - 1) * root.gap) / columns
        // The cells share the width evenly; each card sits in its cell so that the gaps between
        // cards are equal and the outer ones are zero. A row holds the gap below it.
        cellWidth: Math.floor(width / columns)
        cellHeight: root.cardHeight + root.gap

        header: Item {
            width: grid.width
            height: Dimens.h(16) + headerRow.height + Dimens.h(16)
            Item {
                id: headerRow
                y: Dimens.h(16)
                width: parent.width
                height: Math.max(heading.implicitHeight, createButton.implicitHeight)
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
        }
        // The section's bottom padding, less the gap the last row already has.
        footer: Item {
            width: grid.width
            height: Dimens.h(24) - root.gap
        }

        delegate: Item {
            id: cell
            required property int index
            required property var project
            width: grid.cellWidth
            height: grid.cellHeight
            ProjectCard {
                x: (cell.index % grid.columns) * (grid.cardWidth + root.gap - grid.cellWidth)
                width: grid.cardWidth
                height: root.cardHeight
                index: cell.index
                project: cell.project
                onClicked: root.controller.openProject(cell.index)
            }
        }
    }
}
