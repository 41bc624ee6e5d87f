import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Controls.Material

// The styled notice (success, failure, warning): a card in the kind's colour with its icon,
// the title and the message, floating near the bottom of the window above everything.
Popup {
    id: root
    parent: Overlay.overlay
    z: 900
    modal: false
    dim: false
    focus: false
    closePolicy: Popup.NoAutoClose
    padding: 0
    visible: Notifier.noticeVisible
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
        objectName: "styledNotice"
        implicitHeight: Math.max(64, row.implicitHeight + 24)
        radius: 12
        color: Notifier.noticeColor
        Accessible.role: Accessible.AlertMessage
        Accessible.name: Notifier.noticeTitle + ": " + Notifier.noticeMessage

        Row {
            id: row
            anchors.left: parent.left
            anchors.right: close.left
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            spacing: 12

            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: Notifier.noticeKind === "success" ? "check_circle"
                    : Notifier.noticeKind === "warning" ? "warning" : "error"
                color: AppTheme.white
                size: 28
            }
            Column {
                width: row.width - 40 - row.spacing
                spacing: 2
                Label {
                    objectName: "noticeTitle"
                    width: parent.width
                    text: Notifier.noticeTitle
                    font: AppTextStyle.titleMedium
                    color: AppTheme.white
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
                Label {
                    objectName: "noticeMessage"
                    width: parent.width
                    text: Notifier.noticeMessage
                    font: AppTextStyle.body2
                    color: AppTheme.white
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
            Material.foreground: AppTheme.white
            Accessible.name: "Close notice"
            Accessible.onPressAction: Notifier.hideNotice()
            onClicked: Notifier.hideNotice()
        }
    }
}
