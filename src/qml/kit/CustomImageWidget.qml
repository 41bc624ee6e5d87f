import QtQuick
import Pivra

// An image from a web address (disk-cached), an "assets/..." name or a picked local file; the
// placeholder while loading, on failure and for an empty address.
Item {
    id: root
    property string url
    property int fit: Image.PreserveAspectCrop
    // A file the user picked on this machine rather than a picture the service names.
    property bool localFile: false
    readonly property url resolved: localFile ? Utils.localImageSource(url) : Utils.imageSource(url)
    readonly property bool showsPlaceholder: image.status !== Image.Ready

    implicitWidth: 100
    implicitHeight: 100
    clip: true

    Image {
        id: image
        anchors.fill: parent
        source: root.resolved
        fillMode: root.fit
        asynchronous: true
        cache: true
        sourceSize.width: Math.ceil(root.width * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(root.height * Screen.devicePixelRatio)
        visible: status === Image.Ready
    }

    Image {
        anchors.fill: parent
        anchors.margins: 12
        visible: root.showsPlaceholder
        source: "qrc:/Pivra/assets/images/placeholder.svg"
        fillMode: Image.PreserveAspectFit
        sourceSize.width: Math.max(1, width)
        sourceSize.height: Math.max(1, height)
    }
}
