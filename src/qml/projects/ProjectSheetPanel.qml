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
    radius: 16
    // Square at the bottom edge.
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 16; color: parent.color }

    Column {
        id: column
        width: parent.width
        topPadding: Dimens.h(8)

        Item {
            width: parent.width
            height: Math.max(48, headingLabel.implicitHeight + 16)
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
            ToolButton {
                objectName: "sheetCloseButton"
                anchors.right: parent.right
                anchors.rightMargin: Dimens.w(12)
                anchors.verticalCenter: parent.verticalCenter
                Accessible.name: "Close"
                Accessible.onPressAction: clicked()
                onClicked: root.closeRequested()
                contentItem: MaterialIcon { name: "close"; size: 22; color: AppTheme.textOnSurface }
            }
        }
        Rectangle { width: parent.width; height: 1; color: Qt.rgba(0, 0, 0, 0.1) }
        Column {
            id: rowColumn
            width: parent.width
            topPadding: 4
        }
    }
}
