import QtQuick
import Pivra
import QtQuick.Controls

// The plain notice: a dark full-width bar at the bottom with an optional title above the
// message. It slides in and out in a second and can be swiped away.
Popup {
    id: root
    parent: Overlay.overlay
    z: 901
    modal: false
    dim: false
    focus: false
    closePolicy: Popup.NoAutoClose
    padding: 16
    visible: Notifier.snackbarVisible
    x: 0
    y: parent.height - height
    width: parent.width
    background: Rectangle { color: AppTheme.snackbarBackground }

    enter: Transition {
        NumberAnimation { property: "y"; from: root.parent.height; to: root.parent.height - root.height; duration: 1000; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "y"; to: root.parent.height; duration: 1000; easing.type: Easing.InCubic }
    }

    contentItem: Column {
        spacing: 2
        Accessible.role: Accessible.AlertMessage
        Accessible.name: (Notifier.snackbarTitle.length ? Notifier.snackbarTitle + ": " : "") + Notifier.snackbarMessage

        Label {
            visible: Notifier.snackbarTitle.length > 0
            text: Notifier.snackbarTitle
            color: AppTheme.snackbarText
            font: AppTextStyle.titleSmall
            textFormat: Text.PlainText
        }
        Label {
            objectName: "snackbarMessage"
            width: parent.width
            text: Notifier.snackbarMessage
            color: AppTheme.snackbarText
            font: AppTextStyle.body2
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }

        DragHandler {
            target: null
            yAxis.enabled: false
            onActiveChanged: if (!active && Math.abs(centroid.position.x - centroid.pressPosition.x) > 60) Notifier.closePlain()
        }
    }
}
