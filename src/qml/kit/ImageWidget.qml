import QtQuick
import Pivra
import Qt5Compat.GraphicalEffects

// An image clipped to rounded corners (`radius`), from the same sources as CustomImageWidget;
// the placeholder itself, cropped to fill, when there is no usable image.
Item {
    id: root
    property string url
    property real radius: 0
    property int fit: Image.PreserveAspectCrop
    // A file the user picked on this machine rather than a picture the service names.
    property bool localFile: false
    readonly property url resolved: localFile ? Utils.localImageSource(url) : Utils.imageSource(url)
    readonly property bool showsPlaceholder: image.status !== Image.Ready

    implicitWidth: 100
    implicitHeight: 100

    Rectangle {
        id: mask
        anchors.fill: parent
        radius: root.radius
        visible: false
        layer.enabled: true
    }

    Item {
        id: content
        anchors.fill: parent
        layer.enabled: root.radius > 0
        layer.effect: OpacityMask { maskSource: mask }

        Image {
            id: image
            anchors.fill: parent
            source: root.resolved
            fillMode: root.fit
            asynchronous: true
            sourceSize.width: Math.ceil(root.width * Screen.devicePixelRatio)
            sourceSize.height: Math.ceil(root.height * Screen.devicePixelRatio)
            visible: status === Image.Ready
        }
        Image {
            anchors.fill: parent
            visible: root.showsPlaceholder
            source: "qrc:/Pivra/assets/images/placeholder.svg"
            fillMode: Image.PreserveAspectCrop
            sourceSize.width: Math.max(1, width)
            sourceSize.height: Math.max(1, height)
        }
    }
}
