import QtQuick
import Pivra
import QtQuick.Controls

// The plain notice: a dark full-width bar at the bottom with an optional title above the
// message. It slides in and out in a second and can be swiped away. The slide moves what is
// drawn, never the popup: a popup placed below the window is shrunk to fit by Qt, and the next
// showing would then stay collapsed at the bottom edge.
Popup {
    id: root
    // 0: in place; 1: a full height below it.
    property real slide: 0
    parent: Overlay.overlay
    z: 901
    modal: false
    dim: false
    focus: false
    closePolicy: Popup.NoAutoClose
    padding: Dimens.gap16
    visible: Notifier.snackbarVisible
    x: 0
    y: parent.height - height
    width: parent.width
    background: Rectangle {
        color: AppTheme.snackbarBackground
        transform: Translate { y: root.slide * root.height }
    }

    enter: Transition {
        NumberAnimation { property: "slide"; from: 1; to: 0; duration: 1000; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "slide"; to: 1; duration: 1000; easing.type: Easing.InCubic }
    }

    contentItem: Column {
        spacing: Dimens.gap2
        transform: Translate { y: root.slide * root.height }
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
