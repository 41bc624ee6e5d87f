import QtQuick
import Pivra
import QtQuick.Controls

// The outcome of a password change, at the bottom of the window: light green with a check on
// success, light red with an error sign on failure.
Popup {
    id: root
    required property HomeController controller
    readonly property bool success: controller ? controller.passwordNoticeSuccess : false

    parent: Overlay.overlay
    z: 902
    modal: false
    dim: false
    focus: false
    closePolicy: Popup.NoAutoClose
    padding: 0
    visible: controller ? controller.passwordNoticeVisible : false
    width: Math.min(parent.width - 48, Dimens.w(520))
    height: card.implicitHeight
    x: Math.round((parent.width - width) / 2)
    y: parent.height - height - 24
    background: null

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200 }
    }

    contentItem: Rectangle {
        id: card
        objectName: "passwordNotice"
        readonly property color ink: root.success ? "#1B5E20" : "#B71C1C"
        implicitHeight: Math.max(64, content.implicitHeight + 24)
        radius: 12
        color: root.success ? "#E8F5E9" : "#FFEBEE"
        border.width: 1
        border.color: root.success ? "#A5D6A7" : "#EF9A9A"
        Accessible.role: Accessible.AlertMessage
        Accessible.name: title.text + ": " + message.text

        Row {
            id: content
            anchors.left: parent.left
            anchors.right: close.left
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            spacing: 12

            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.success ? "check_circle" : "error"
                color: root.success ? "#2E7D32" : "#D32F2F"
                size: 28
            }
            Column {
                width: content.width - 40 - content.spacing
                spacing: 2
                Label {
                    id: title
                    objectName: "passwordNoticeTitle"
                    width: parent.width
                    text: root.controller ? root.controller.passwordNoticeTitle : ""
                    font: AppTextStyle.titleMedium
                    color: card.ink
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
                Label {
                    id: message
                    objectName: "passwordNoticeMessage"
                    width: parent.width
                    text: root.controller ? root.controller.passwordNoticeMessage : ""
                    font: AppTextStyle.body2
                    color: card.ink
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
            }
        }
        ToolButton {
            id: close
            anchors.right: parent.right
            anchors.top: parent.top
            text: "\u2715"
            font.pixelSize: 14
            Accessible.name: "Close notice"
            Accessible.onPressAction: if (root.controller) root.controller.hidePasswordNotice()
            onClicked: if (root.controller) root.controller.hidePasswordNotice()
        }
    }
}
