import QtQuick
import Pivra
import QtQuick.Controls

// The plain notice: a dark full-width bar at the bottom with an optional title above the
// message. It slides in and out in a second and can be swiped away. It is a plain item in the
// window's overlay, not a popup: a popup takes every click on its area (the full-screen viewer's
// buttons lie under it) and Qt shrinks a popup that reaches below the window. Clicks on the bar
// go to whatever lies under it.
Item {
    id: root
    // 0: in place; 1: a full height below it.
    property real slide: Notifier.snackbarVisible ? 0 : 1
    Behavior on slide {
        NumberAnimation { duration: 1000; easing.type: Easing.InOutCubic }
    }
    readonly property real padding: Dimens.gap16

    // Above every screen: moved into the window's overlay once it is in a window (a notice
    // declared inside a screen is built before the screen has one).
    function moveToOverlay() {
        if (Overlay.overlay && parent !== Overlay.overlay)
            parent = Overlay.overlay
    }
    Component.onCompleted: moveToOverlay()
    onWindowChanged: moveToOverlay()
    z: 901
    visible: Notifier.snackbarVisible || slide < 1
    x: 0
    y: parent ? parent.height - height : 0
    width: parent ? parent.width : 0
    height: content.implicitHeight + 2 * padding

    Rectangle {
        anchors.fill: parent
        color: AppTheme.snackbarBackground
        transform: Translate { y: root.slide * root.height }
    }

    Column {
        id: content
        x: root.padding
        y: root.padding
        width: root.width - 2 * root.padding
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
