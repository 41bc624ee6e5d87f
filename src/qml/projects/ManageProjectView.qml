import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The project workspace: the app bar with the project's title, the side navigation, and the
// page chosen in it (the details, or the folders of one kind).
Page {
    id: root
    objectName: "manageProjectView"
    required property ManageProjectController controller

    // The controller goes with the route a moment before this screen's exit transition ends.
    readonly property var project: controller ? controller.project : ({})
    readonly property int navIndex: controller ? controller.selectedNavIndex : 0

    background: Rectangle { color: AppTheme.windowBackground }

    header: ProjectAppBar {
        objectName: "projectAppBar"
        title: root.project.title !== undefined ? root.project.title : ""
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ProjectSideNavigation {
            Layout.fillHeight: true
            selectedIndex: root.navIndex
            onItemSelected: (index) => root.controller.onNavItemSelected(index)
            onHelpSelected: root.controller.showHelp()
        }
        Divider { vertical: true }
        ScrollView {
            id: pageArea
            objectName: "projectPageArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true

            Item {
                width: pageArea.availableWidth
                implicitHeight: page.implicitHeight + 2 * Dimens.kSizedBoxW16
                Loader {
                    id: page
                    objectName: "projectPage"
                    x: Dimens.kSizedBoxW16
                    y: Dimens.kSizedBoxW16
                    width: parent.width - 2 * Dimens.kSizedBoxW16
                    height: item ? item.implicitHeight : 0
                    sourceComponent: !root.controller || !root.controller.hasProject ? notFound
                                   : root.navIndex === 1 || root.navIndex === 2 || root.navIndex === 3 ? folders
                                   : details
                }
            }
        }
    }

    Component {
        id: details
        ProjectDetailsWidget { controller: root.controller }
    }
    Component {
        id: folders
        GalleryFolderManageWidget {
            controller: root.controller
            kind: root.navIndex === 3 ? 3 : root.navIndex === 2 ? 2 : 1
        }
    }
    Component {
        id: notFound
        Item {
            objectName: "projectNotFound"
            implicitHeight: Dimens.h(200)
            Label {
                anchors.centerIn: parent
                text: "No project to show."
                font: AppTextStyle.body1
                color: AppTheme.grey
                textFormat: Text.PlainText
            }
        }
    }
}
