import QtQuick
import Pivra
import QtQuick.Controls

// The body of a bottom sheet of the workspace: a heading with a close button, a divider, then
// the rows given as children.
Rectangle {
    id: root
    default property alias rows: rowColumn.data
    property string heading
    signal closeRequested()

    implicitHeight: column.implicitHeight + Dimens.h(16)
    height: implicitHeight
    color: AppTheme.surface
    radius: Dimens.radiusLarge
    // Square at the bottom edge.
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: parent.radius; color: parent.color }

    Column {
        id: column
        width: parent.width
        topPadding: Dimens.h(8)

        Item {
            width: parent.width
            height: Math.max(48, headingLabel.implicitHeight + Dimens.gap16)
            Label {
                id: headingLabel
                objectName: "sheetHeading"
                anchors.left: parent.left
                anchors.leftMargin: Dimens.w(24)
                anchors.verticalCenter: parent.verticalCenter
                text: root.heading
                font: AppTextStyle.titleLarge
                color: AppTheme.black
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
            }
            AppIconButton {
                objectName: "sheetCloseButton"
                anchors.right: parent.right
                anchors.rightMargin: Dimens.w(12)
                anchors.verticalCenter: parent.verticalCenter
                size: 48
                text: "Close"
                iconName: "close"
                onClicked: root.closeRequested()
            }
        }
        Divider { width: parent.width; color: AppTheme.cardShadow }
        Column {
            id: rowColumn
            width: parent.width
            topPadding: Dimens.gap4
        }
    }
}
