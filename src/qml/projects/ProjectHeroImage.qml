import QtQuick
import Pivra
import QtQuick.Controls

// The cover block: 300 high with the cover and a menu to change or remove it; 180 high with a
// "Choose Banner" button when there is none.
Rectangle {
    id: root
    objectName: "heroImage"
    required property ManageProjectController controller
    required property string coverImage
    readonly property bool hasCover: coverImage.length > 0

    implicitHeight: hasCover ? Dimens.h(300) : Dimens.h(180)
    color: "#EEEEEE"

    Rectangle { width: parent.width; height: 1; color: "#D6D6D6" }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#D6D6D6" }

    Item {
        anchors.fill: parent
        anchors.topMargin: 1
        anchors.bottomMargin: 1
        visible: root.hasCover
        clip: true

        CustomImageWidget {
            objectName: "heroCover"
            anchors.fill: parent
            url: root.coverImage
            fit: Image.PreserveAspectFit
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.15) }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.05) }
            }
        }
        // The small white menu at the top right.
        Rectangle {
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8
            width: menu.implicitWidth
            height: menu.implicitHeight
            radius: 8
            color: AppTheme.white
            border.width: 1
            border.color: Qt.rgba(0, 0, 0, 0.08)
            Column {
                id: menu
                component MenuEntry: AbstractButton {
                    id: entry
                    property string iconName
                    property color tint: AppTheme.textOnSurface
                    width: Math.max(implicitWidth, menu.width)
                    padding: 8
                    leftPadding: 12
                    rightPadding: 16
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: clicked()
                    Keys.onReturnPressed: clicked()
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    background: Rectangle {
                        radius: 8
                        color: entry.hovered || entry.visualFocus ? Qt.rgba(0, 0, 0, 0.05) : "transparent"
                    }
                    contentItem: Row {
                        spacing: 8
                        MaterialIcon { anchors.verticalCenter: parent.verticalCenter; name: entry.iconName; size: 18; color: entry.tint }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.text
                            color: entry.tint
                            font: AppTextStyle.body2
                            textFormat: Text.PlainText
                        }
                    }
                }
                MenuEntry {
                    objectName: "changeCoverButton"
                    text: "Change photo"
                    iconName: "edit"
                    onClicked: root.controller.pickCoverImage()
                }
                Rectangle { width: menu.width; height: 1; color: Qt.rgba(0, 0, 0, 0.08) }
                MenuEntry {
                    objectName: "removeCoverButton"
                    text: "Remove photo"
                    iconName: "delete"
                    onClicked: root.controller.removeCoverImage()
                }
            }
        }
    }

    Column {
        anchors.centerIn: parent
        visible: !root.hasCover
        spacing: Dimens.h(12)
        MaterialIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "image"
            size: 64
            color: AppTheme.grey
        }
        CustomButton {
            objectName: "chooseBannerButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Choose Banner"
            onClicked: root.controller.pickCoverImage()
            contentItem: Row {
                spacing: 8
                MaterialIcon { anchors.verticalCenter: parent.verticalCenter; name: "add_a_photo"; size: 18; color: AppTheme.white }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Choose Banner"
                    font: AppTextStyle.titleSmall
                    color: AppTheme.white
                    textFormat: Text.PlainText
                }
            }
        }
    }
}
