import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// A plain app bar: the back arrow, and a title (centred when asked).
Rectangle {
    id: root

    property string title
    property bool centerTitle: true
    signal backClicked()

    implicitHeight: Dimens.h(56)
    color: AppTheme.appBar

    ToolButton {
        id: back
        objectName: "backButton"
        anchors.left: parent.left
        anchors.leftMargin: Dimens.w(4)
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(40, Dimens.h(48))
        height: width
        Accessible.role: Accessible.Button
        Accessible.name: "Back"
        Accessible.onPressAction: root.backClicked()
        onClicked: root.backClicked()
        contentItem: MaterialIcon {
            name: "arrow_back"
            color: AppTheme.black
            size: Math.max(20, Dimens.h(24))
        }
    }

    Label {
        objectName: "appBarTitle"
        visible: root.title.length > 0
        text: root.title
        font: AppTextStyle.titleLarge
        color: AppTheme.black
        textFormat: Text.PlainText
        elide: Text.ElideRight
        anchors.verticalCenter: parent.verticalCenter
        x: root.centerTitle ? (root.width - width) / 2 : back.x + back.width + Dimens.w(12)
        width: Math.min(implicitWidth, root.width - 2 * (back.x + back.width + Dimens.w(12)))
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: AppTheme.dividerLight
    }
}
