import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The folders of one kind of the open project: the share panel (digital galleries and photo
// selections), the heading with the PIN and "Add Folder", and one row per folder with rename and
// delete. A row opens its gallery.
ProjectPanel {
    id: root
    objectName: "galleryFolderManage"
    required property ManageProjectController controller
    // 1 digital gallery, 2 photo selection, 3 AI delivery.
    property int kind: 1

    readonly property var project: controller ? controller.project : ({})
    readonly property var folders: !controller ? []
                                 : kind === 3 ? controller.aiFolders
                                 : kind === 2 ? controller.photoSelectionFolders
                                 : controller.digitalFolders
    readonly property bool shared: kind === 1 || kind === 2
    readonly property string title: kind === 3 ? "AI Delivery Gallery"
                                  : kind === 2 ? "Photo Selection Gallery"
                                  : "Digital Gallery"

    elevation: 1
    padding: 16

    component RoundAction: ToolButton {
        id: action
        property string iconName
        property color tint
        implicitWidth: 34
        implicitHeight: 34
        padding: 0
        ToolTip.visible: hovered
        ToolTip.text: text
        ToolTip.delay: 500
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: clicked()
        background: Rectangle {
            radius: width / 2
            color: Qt.rgba(action.tint.r, action.tint.g, action.tint.b, action.hovered ? 0.2 : 0.1)
            border.width: action.visualFocus ? 1 : 0
            border.color: action.tint
        }
        contentItem: MaterialIcon { name: action.iconName; size: 18; color: action.tint }
    }

    Column {
        width: parent.width
        spacing: 0

        GalleryShareWidget {
            visible: root.shared
            width: parent.width
            kind: root.kind
            controller: root.controller
        }
        Item { visible: root.shared; width: 1; height: 16 }

        RowLayout {
            width: parent.width
            spacing: 12
            Label {
                objectName: "folderPageTitle"
                text: root.title
                font: AppTextStyle.titleLarge
                color: AppTheme.black
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
            }
            GalleryPinWidget {
                visible: root.shared
                pin: root.kind === 2 ? (root.project.photoSelectionPin || "") : (root.project.galleryPin || "")
            }
            Item { Layout.fillWidth: true }
            RoundAction {
                objectName: "addFolderButton"
                text: "Add Folder"
                iconName: "add_circle_outline"
                tint: "#1976D2"
                implicitWidth: 40
                implicitHeight: 40
                background: Item {}
                contentItem: MaterialIcon { name: "add_circle_outline"; size: 28; color: "#1976D2" }
                onClicked: root.controller.addFolder(root.kind)
            }
        }
        Item { width: 1; height: 8 }
        Rectangle { width: parent.width; height: 1; color: Qt.rgba(0, 0, 0, 0.08) }
        Item { width: 1; height: 8 }

        Label {
            objectName: "noFolders"
            visible: root.folders.length === 0
            width: parent.width
            topPadding: 24
            bottomPadding: 24
            horizontalAlignment: Text.AlignHCenter
            text: "No folders added."
            color: AppTheme.grey
            font: AppTextStyle.body1
            textFormat: Text.PlainText
        }

        Repeater {
            model: root.folders
            delegate: AbstractButton {
                id: row
                required property var modelData
                required property int index
                objectName: "folderRow_" + index
                width: parent.width
                implicitHeight: 56
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: "Open folder " + modelData.name
                Accessible.onPressAction: clicked()
                Keys.onReturnPressed: clicked()
                onClicked: root.controller.openGallery(modelData.id, root.kind)
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                background: Rectangle {
                    radius: 8
                    color: row.hovered || row.visualFocus ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
                }
                contentItem: RowLayout {
                    spacing: 12
                    Item { Layout.preferredWidth: 4 }
                    MaterialIcon { name: "folder"; size: 26; color: "#FB8C00" }
                    Label {
                        objectName: "folderName"
                        Layout.fillWidth: true
                        text: row.modelData.name
                        font: AppTextStyle.body1
                        color: AppTheme.textOnSurface
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }
                    RoundAction {
                        objectName: "renameFolderButton"
                        text: "Rename folder"
                        iconName: "edit"
                        tint: "#1976D2"
                        onClicked: root.controller.renameFolderDialog(row.modelData.id)
                    }
                    RoundAction {
                        objectName: "deleteFolderButton"
                        text: "Delete folder"
                        iconName: "delete"
                        tint: "#D32F2F"
                        onClicked: root.controller.deleteFolder(row.modelData.id)
                    }
                    Item { Layout.preferredWidth: 4 }
                }
            }
        }
    }
}
