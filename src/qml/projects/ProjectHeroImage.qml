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
    color: AppTheme.placeholderFill

    Divider { width: parent.width; color: AppTheme.outlineStrong }
    Divider { anchors.bottom: parent.bottom; width: parent.width; color: AppTheme.outlineStrong }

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
                GradientStop { position: 0.0; color: AppTheme.alpha(AppTheme.black, 0.15) }
                GradientStop { position: 1.0; color: AppTheme.hoverTint }
            }
        }
        // The small white menu at the top right.
        Rectangle {
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: Dimens.gap8
            width: menu.implicitWidth
            height: menu.implicitHeight
            radius: Dimens.radius
            color: AppTheme.white
            border.width: 1
            border.color: AppTheme.dividerLight
            Column {
                id: menu
                component MenuEntry: RowButton {
                    width: Math.max(implicitWidth, menu.width)
                    padding: Dimens.gap8
                    leftPadding: Dimens.gap12
                    rightPadding: Dimens.gap16
                    spacing: Dimens.gap8
                    radius: Dimens.radius
                    iconSize: Dimens.iconMedium
                    font: AppTextStyle.body2
                }
                MenuEntry {
                    objectName: "changeCoverButton"
                    text: "Change photo"
                    iconName: "edit"
                    onClicked: root.controller.pickCoverImage()
                }
                Divider { width: menu.width; color: AppTheme.dividerLight }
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
            size: Dimens.iconHuge
            color: AppTheme.grey
        }
        CustomButton {
            objectName: "chooseBannerButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Choose Banner"
            onClicked: root.controller.pickCoverImage()
            contentItem: Row {
                spacing: Dimens.gap8
                MaterialIcon { anchors.verticalCenter: parent.verticalCenter; name: "add_a_photo"; size: Dimens.iconMedium; color: AppTheme.white }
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
