import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Controls.Material

// A notice card floating near the bottom of the window, above every screen: the kind's icon,
// the title and the message, and a close button. It fades in and out. It is a plain item in the
// window's overlay, not a popup, so only its close button takes clicks: the rest of a click goes
// to the control under the card.
// - shown, title, message
// - kind: "success", "failure" or "warning" (the icon, and the colours of the soft tone)
// - tone: "solid" (the card in `color` with white text: the shared styled notice) or "soft" (a
//   light tint of the kind with dark text and a border: the outcome of a form on its screen)
// - color: the card's colour in the solid tone
// - cardName, titleName, messageName: object names of the card and its two texts (for tests)
// - closeRequested(): the close button was pressed
Item {
    id: root
    property bool shown: false
    property string title
    property string message
    property string kind: "success"
    property string tone: "solid"
    property color color: AppTheme.primary
    property alias cardName: card.objectName
    property alias titleName: titleLabel.objectName
    property alias messageName: messageLabel.objectName
    signal closeRequested()

    readonly property bool soft: tone === "soft"
    readonly property color ink: !soft ? AppTheme.white
                               : kind === "success" ? AppTheme.greenInk
                               : kind === "warning" ? AppTheme.orangeInk : AppTheme.redInk

    // Above every screen: moved into the window's overlay once it is in a window (a notice
    // declared inside a screen is built before the screen has one).
    function moveToOverlay() {
        if (Overlay.overlay && parent !== Overlay.overlay)
            parent = Overlay.overlay
    }
    Component.onCompleted: moveToOverlay()
    onWindowChanged: moveToOverlay()
    z: 900
    opacity: shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 200 } }
    visible: shown || opacity > 0
    width: parent ? Math.min(parent.width - 48, Dimens.w(520)) : 0
    height: card.implicitHeight
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? parent.height - height - Dimens.gap24 : 0

    Rectangle {
        id: card
        anchors.fill: parent
        implicitHeight: Math.max(64, row.implicitHeight + Dimens.gap24)
        radius: Dimens.radiusMedium
        color: !root.soft ? root.color
             : root.kind === "success" ? AppTheme.greenPale
             : root.kind === "warning" ? AppTheme.orangePale : AppTheme.redPale
        border.width: root.soft ? 1 : 0
        border.color: root.kind === "success" ? AppTheme.greenBorder
                    : root.kind === "warning" ? AppTheme.orangeBorder : AppTheme.redBorderLight
        Accessible.role: Accessible.AlertMessage
        Accessible.name: root.title + ": " + root.message

        Row {
            id: row
            anchors.left: parent.left
            anchors.right: close.left
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: Dimens.gap16
            spacing: Dimens.gap12

            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.kind === "success" ? "check_circle" : root.kind === "warning" ? "warning" : "error"
                color: !root.soft ? AppTheme.white
                     : root.kind === "success" ? AppTheme.greenDark
                     : root.kind === "warning" ? AppTheme.orange : AppTheme.redDark
                size: 28
            }
            Column {
                width: row.width - 40 - row.spacing
                spacing: Dimens.gap2
                Label {
                    id: titleLabel
                    width: parent.width
                    text: root.title
                    font: AppTextStyle.titleMedium
                    color: root.ink
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
                Label {
                    id: messageLabel
                    width: parent.width
                    text: root.message
                    font: AppTextStyle.body2
                    color: root.ink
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
            font.pixelSize: AppTextStyle.plain14.pixelSize
            Material.foreground: root.soft ? AppTheme.textOnSurface : AppTheme.white
            Accessible.name: "Close notice"
            Accessible.onPressAction: root.closeRequested()
            onClicked: root.closeRequested()
        }
    }
}
