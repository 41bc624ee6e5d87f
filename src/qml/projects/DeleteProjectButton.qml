import QtQuick
import Pivra
import QtQuick.Controls

// The full-width red "Delete Project" button at the end of the details page.
Item {
    id: root
    signal deleteRequested()
    implicitHeight: button.implicitHeight + 24

    AbstractButton {
        id: button
        objectName: "deleteProjectButton"
        width: parent.width
        implicitHeight: 48
        text: "Delete Project"
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: clicked()
        Keys.onReturnPressed: clicked()
        onClicked: root.deleteRequested()
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        background: Rectangle {
            radius: 8
            color: button.hovered || button.visualFocus ? "#FFE3E3" : "#FFEBEE"
            border.width: button.visualFocus ? 2 : 1
            border.color: "#E57373"
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 8
                MaterialIcon { anchors.verticalCenter: parent.verticalCenter; name: "delete"; size: 20; color: "#B71C1C" }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: button.text
                    color: "#B71C1C"
                    font: AppTextStyle.titleSmall
                    textFormat: Text.PlainText
                }
            }
        }
    }
}
