import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The folders of one kind of the open project: the share panel (digital galleries and photo
// selections), the heading with the PIN and "Add Folder", and one row per folder with rename and
// delete. A row opens its gallery.
AppCard {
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
    readonly property bool loading: controller ? controller.isLoading : false
    readonly property bool loadFailed: controller ? controller.foldersError.length > 0 : false
    readonly property bool shared: kind === 1 || kind === 2
    readonly property string title: kind === 3 ? "AI Delivery Gallery"
                                  : kind === 2 ? "Photo Selection Gallery"
                                  : "Digital Gallery"

    elevation: 1
    padding: Dimens.gap16

    component RoundAction: AppIconButton {
        style: "tinted"
        size: 34
        iconSize: Dimens.iconMedium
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
        Item { visible: root.shared; width: 1; height: Dimens.gap16 }

        RowLayout {
            width: parent.width
            spacing: Dimens.gap12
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
            AppIconButton {
                objectName: "addFolderButton"
                style: "bare"
                text: "Add Folder"
                iconName: "add_circle_outline"
                iconSize: 28
                iconColor: AppTheme.blue
                onClicked: root.controller.addFolder(root.kind)
            }
        }
        Item { width: 1; height: Dimens.gap8 }
        Divider { width: parent.width; color: AppTheme.dividerLight }
        Item { width: 1; height: Dimens.gap8 }

        BusyIndicator {
            objectName: "foldersLoading"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.loading
            running: visible
        }
        LoadFailedState {
            objectName: "foldersLoadFailed"
            width: parent.width
            visible: root.loadFailed && !root.loading
            title: "The folders could not be loaded."
            message: root.controller ? root.controller.foldersError : ""
            retryName: "retryFoldersButton"
            onRetry: root.controller.reloadFolders()
        }
        Label {
            objectName: "noFolders"
            visible: root.folders.length === 0 && !root.loading && !root.loadFailed
            width: parent.width
            topPadding: Dimens.gap24
            bottomPadding: Dimens.gap24
            horizontalAlignment: Text.AlignHCenter
            text: "No folders added."
            color: AppTheme.grey
            font: AppTextStyle.body1
            textFormat: Text.PlainText
        }

        Repeater {
            model: root.loadFailed ? [] : root.folders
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
                    radius: Dimens.radius
                    color: row.hovered || row.visualFocus ? AppTheme.hoverTintLight : AppTheme.transparent
                }
                contentItem: RowLayout {
                    spacing: Dimens.gap12
                    Item { Layout.preferredWidth: Dimens.gap4 }
                    MaterialIcon { name: "folder"; size: 26; color: AppTheme.orangeLight }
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
                        iconColor: AppTheme.blue
                        onClicked: root.controller.renameFolderDialog(row.modelData.id)
                    }
                    RoundAction {
                        objectName: "deleteFolderButton"
                        text: "Delete folder"
                        iconName: "delete"
                        iconColor: AppTheme.redDark
                        onClicked: root.controller.deleteFolder(row.modelData.id)
                    }
                    Item { Layout.preferredWidth: Dimens.gap4 }
                }
            }
        }
    }
}
