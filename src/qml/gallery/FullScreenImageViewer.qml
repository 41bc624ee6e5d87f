import QtQuick
import Pivra
import QtQuick.Controls

// The full-screen viewer: one image per page over black, swiped or paged with the buttons and
// the arrow keys; zoom 1–5× by pinch, buttons, the wheel and double tap; dragging pans while
// zoomed. It browses the gallery screen's own list. While it is open, Escape and the window's
// close button close the viewer, not the application.
Rectangle {
    id: viewer
    objectName: "fullScreenImageViewer"
    required property GalleryImageListModel images
    required property int startIndex

    readonly property int count: images ? images.count : 0
    property int currentIndex: startIndex
    property bool controlsVisible: true
    property real zoom: 1
    property real pinchStartZoom: 1
    property real panX: 0
    property real panY: 0
    property point panStart: Qt.point(0, 0)
    property bool closing: false

    readonly property real minZoom: 1
    readonly property real maxZoom: 5

    color: AppTheme.black
    focus: true

    function clampZoom(value) { return Math.max(minZoom, Math.min(maxZoom, value)) }
    function setZoom(value) {
        zoom = clampZoom(value)
        if (zoom <= 1) {
            panX = 0
            panY = 0
        }
    }
    function resetView() {
        zoom = 1
        panX = 0
        panY = 0
    }
    // Moves one page (or more) with the 300 ms ease-in-out animation.
    function goTo(index) {
        if (index < 0 || index >= count || list.width <= 0)
            return
        const from = list.contentX
        list.positionViewAtIndex(index, ListView.Beginning)
        const to = list.contentX
        list.contentX = from
        currentIndex = index
        resetView()
        pageAnimation.stop()
        pageAnimation.from = from
        pageAnimation.to = to
        pageAnimation.start()
    }
    // Puts the current page in view at once. The list ignores positioning until it is complete
    // and sized, and a resize moves its pages, so this runs on each of those.
    function showCurrent() {
        if (pageAnimation.running || list.width <= 0 || currentIndex < 0 || currentIndex >= count)
            return
        list.positionViewAtIndex(currentIndex, ListView.Beginning)
    }
    function next() { goTo(currentIndex + 1) }
    function previous() { goTo(currentIndex - 1) }
    function close() {
        if (closing)
            return
        closing = true
        if (Navigator.currentRoute === "/project/manage-gallery/viewer")
            Navigator.back()
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Right) {
            viewer.next()
            event.accepted = true
        } else if (event.key === Qt.Key_Left) {
            viewer.previous()
            event.accepted = true
        } else if (event.key === Qt.Key_Escape) {
            viewer.close()
            event.accepted = true
        } else {
            event.accepted = false
        }
    }

    Component.onCompleted: {
        forceActiveFocus()
        Qt.callLater(showCurrent)
    }
    StackView.onActivated: {
        forceActiveFocus()
        showCurrent()
    }

    Timer {
        id: controlsToggle
        interval: Qt.styleHints.mouseDoubleClickInterval
        onTriggered: viewer.controlsVisible = !viewer.controlsVisible
    }

    ListView {
        id: list
        objectName: "viewerPages"
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        boundsBehavior: Flickable.StopAtBounds
        interactive: viewer.zoom <= 1 && !pageAnimation.running
        highlightFollowsCurrentItem: false
        keyNavigationEnabled: false
        cacheBuffer: 0
        model: viewer.images
        clip: true

        Component.onCompleted: viewer.showCurrent()
        onWidthChanged: viewer.showCurrent()
        onHeightChanged: viewer.showCurrent()
        onCountChanged: viewer.showCurrent()
        onMovementEnded: {
            const index = indexAt(contentX + width / 2, height / 2)
            if (index >= 0 && index !== viewer.currentIndex) {
                viewer.currentIndex = index
                viewer.resetView()
            }
        }

        NumberAnimation {
            id: pageAnimation
            target: list
            property: "contentX"
            duration: 300
            easing.type: Easing.InOutQuad
            // A resize during the move left its end behind the page.
            onFinished: viewer.showCurrent()
        }

        delegate: Item {
            id: page
            required property int index
            required property string largeUrl
            readonly property bool isCurrent: index === viewer.currentIndex
            width: list.width
            height: list.height

            Item {
                id: frame
                anchors.fill: parent
                // Moved by the pan offset, then scaled about the centre by the zoom.
                transform: [
                    Translate {
                        x: page.isCurrent ? viewer.panX : 0
                        y: page.isCurrent ? viewer.panY : 0
                    },
                    Scale {
                        origin.x: frame.width / 2
                        origin.y: frame.height / 2
                        xScale: page.isCurrent ? viewer.zoom : 1
                        yScale: page.isCurrent ? viewer.zoom : 1
                    }
                ]

                Image {
                    id: picture
                    objectName: "viewerImage"
                    anchors.fill: parent
                    source: Utils.imageSource(page.largeUrl)
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    // Twice the page, so a zoomed picture stays sharp (never more than the file).
                    sourceSize.width: Math.max(1, Math.ceil(page.width * 2))
                    sourceSize.height: Math.max(1, Math.ceil(page.height * 2))
                }
            }
            BusyIndicator {
                anchors.centerIn: parent
                running: picture.status === Image.Loading
                visible: running
            }
            MaterialIcon {
                anchors.centerIn: parent
                visible: picture.status === Image.Error || page.largeUrl.length === 0
                name: "broken_image"
                color: AppTheme.grey
                size: 64
            }

            PinchHandler {
                target: null
                enabled: page.isCurrent
                onActiveChanged: {
                    if (active) {
                        viewer.pinchStartZoom = viewer.zoom
                        viewer.panStart = Qt.point(viewer.panX, viewer.panY)
                    }
                }
                onActiveScaleChanged: if (active) viewer.setZoom(viewer.pinchStartZoom * activeScale)
                onTranslationChanged: {
                    if (active && viewer.zoom > 1) {
                        viewer.panX = viewer.panStart.x + translation.x / viewer.zoom
                        viewer.panY = viewer.panStart.y + translation.y / viewer.zoom
                    }
                }
            }
            DragHandler {
                target: null
                enabled: page.isCurrent && viewer.zoom > 1
                onActiveChanged: if (active) viewer.panStart = Qt.point(viewer.panX, viewer.panY)
                onTranslationChanged: {
                    if (active) {
                        viewer.panX = viewer.panStart.x + translation.x / viewer.zoom
                        viewer.panY = viewer.panStart.y + translation.y / viewer.zoom
                    }
                }
            }
            WheelHandler {
                enabled: page.isCurrent
                target: null
                onWheel: (event) => viewer.setZoom(viewer.zoom * Math.pow(1.0015, event.angleDelta.y))
            }
            TapHandler {
                // A single tap waits out the double-tap interval, so the first tap of a double
                // tap does not also show or hide the controls.
                onSingleTapped: controlsToggle.restart()
                onDoubleTapped: {
                    controlsToggle.stop()
                    if (viewer.zoom > 1)
                        viewer.resetView()
                    else
                        viewer.setZoom(2)
                }
            }
        }
    }

    component ViewerButton: RoundButton {
        id: control
        property string iconName
        implicitWidth: 48
        implicitHeight: 48
        flat: true
        focusPolicy: Qt.NoFocus // the keys stay with the viewer
        Accessible.role: Accessible.Button
        Accessible.onPressAction: if (control.enabled) control.clicked()
        contentItem: MaterialIcon {
            name: control.iconName
            color: control.enabled ? AppTheme.white : AppTheme.alpha(AppTheme.white, 0.3)
            size: 28
        }
    }

    // The controls, over a half-transparent black layer at the top and the bottom.
    Rectangle {
        objectName: "viewerTopBar"
        visible: viewer.controlsVisible
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 64
        color: AppTheme.scrim

        ViewerButton {
            objectName: "viewerCloseButton"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            Accessible.name: "Close"
            onClicked: viewer.close()
        }
        Label {
            objectName: "viewerCounter"
            anchors.centerIn: parent
            text: (viewer.currentIndex + 1) + " / " + viewer.count
            color: AppTheme.white
            font: AppTextStyle.plain16
            textFormat: Text.PlainText
        }
    }

    Rectangle {
        objectName: "viewerBottomBar"
        visible: viewer.controlsVisible
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 72
        color: AppTheme.scrim

        Row {
            anchors.centerIn: parent
            spacing: 16

            ViewerButton {
                objectName: "viewerPreviousButton"
                iconName: "arrow_back_ios_new"
                enabled: viewer.currentIndex > 0
                Accessible.name: "Previous image"
                onClicked: viewer.previous()
            }
            ViewerButton {
                objectName: "viewerZoomOutButton"
                iconName: "zoom_out"
                enabled: viewer.zoom > viewer.minZoom
                Accessible.name: "Zoom out"
                onClicked: viewer.setZoom(viewer.zoom - 0.5)
            }
            Label {
                objectName: "viewerZoomText"
                anchors.verticalCenter: parent.verticalCenter
                width: 64
                horizontalAlignment: Text.AlignHCenter
                text: Math.round(viewer.zoom * 100) + "%"
                color: AppTheme.white
                font: AppTextStyle.plain16
                textFormat: Text.PlainText
            }
            ViewerButton {
                objectName: "viewerZoomInButton"
                iconName: "zoom_in"
                enabled: viewer.zoom < viewer.maxZoom
                Accessible.name: "Zoom in"
                onClicked: viewer.setZoom(viewer.zoom + 0.5)
            }
            ViewerButton {
                objectName: "viewerNextButton"
                iconName: "arrow_forward_ios"
                enabled: viewer.currentIndex < viewer.count - 1
                Accessible.name: "Next image"
                onClicked: viewer.next()
            }
        }
    }
}
