import QtQuick
import Pivra
import QtQuick.Controls

// The app bar of the project screens: the back arrow and the title, centred; `divider` draws a
// line along its bottom edge.
ToolBar {
    id: root
    property string title
    property bool divider: true

    height: Math.max(48, Dimens.h(56))
    background: Rectangle {
        color: AppTheme.appBar
        Divider {
            visible: root.divider
            anchors.bottom: parent.bottom
            width: parent.width
            color: AppTheme.dividerLight
        }
    }
    ToolButton {
        objectName: "projectBackButton"
        anchors.left: parent.left
        anchors.leftMargin: Dimens.gap4
        anchors.verticalCenter: parent.verticalCenter
        Accessible.name: "Back"
        Accessible.onPressAction: clicked()
        onClicked: Navigator.back()
        contentItem: MaterialIcon { name: "arrow_back"; color: AppTheme.black }
    }
    Label {
        objectName: "projectAppBarTitle"
        anchors.centerIn: parent
        width: parent.width - Dimens.w(160)
        horizontalAlignment: Text.AlignHCenter
        text: root.title
        font: AppTextStyle.headline6
        color: AppTheme.black
        elide: Text.ElideRight
        textFormat: Text.PlainText
        Accessible.role: Accessible.Heading
    }
}
