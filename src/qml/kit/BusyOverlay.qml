import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Controls.Material

// The busy overlay: a centred progress indicator with its status text above the current
// screen. It does not dim the screen but keeps clicks and keys from reaching it.
Popup {
    parent: Overlay.overlay
    z: 1000
    x: 0
    y: 0
    width: parent.width
    height: parent.height
    modal: false
    dim: false
    focus: visible
    closePolicy: Popup.NoAutoClose
    padding: 0
    visible: Notifier.overlayVisible
    background: null
    // Appears and goes at once: a fading overlay would keep swallowing clicks after it is done.
    enter: null
    exit: null

    contentItem: MouseArea {
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
        Accessible.role: Accessible.ProgressBar
        Accessible.name: Notifier.overlayStatus

        Rectangle {
            anchors.centerIn: parent
            width: Math.max(160, status.implicitWidth + 48)
            height: 132
            radius: 12
            color: AppTheme.alpha(AppTheme.black, 0.75)

            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 18
                width: 56
                height: 56
                running: Notifier.overlayVisible
                Material.accent: AppTheme.white
            }
            Label {
                id: status
                objectName: "overlayStatus"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 18
                text: Notifier.overlayStatus
                color: AppTheme.white
                font: AppTextStyle.body2
                textFormat: Text.PlainText
            }
        }
    }
}
