import QtQuick
import Pivra
import QtQuick.Controls

// A square image tile that picks a local image, offers to upload it, and clears it. Its state
// lives in the EditableImageController registered under `key`, so a picked image survives a
// redraw until it is uploaded or cleared.
Item {
    id: root
    objectName: "editableImage_" + key

    property string image
    property string key
    property real tileSize: 200
    property real radius: 12
    property int fit: Image.PreserveAspectFit
    property color borderColor: "#BDBDBD"
    property real borderWidth: 1
    property color editColor: "#1976D2"
    property color clearColor: "#D32F2F"
    property color uploadColor: "#41B448"
    property string uploadLabel: "Upload"
    property string placeholder
    // Called with the local path of the image to upload.
    property var uploadAction
    // Called once the image was cleared.
    property var clearAction

    readonly property EditableImageController controller: key.length > 0 ? ProjectLookup.editableImage(key) : null
    readonly property string shown: controller ? controller.image : ""

    function sync() {
        if (!controller)
            return
        // A tile without an image of its own leaves the key's state as it is.
        if (image.length === 0)
            return
        controller.setInitialImage(image)
        controller.setClearCallback(typeof clearAction === "function" ? clearAction : null)
    }
    onImageChanged: sync()
    onControllerChanged: sync()
    onClearActionChanged: sync()
    Component.onCompleted: sync()

    implicitWidth: tileSize
    implicitHeight: tileSize

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: root.radius
        color: root.shown.length > 0 ? AppTheme.white : "#F2F2F2"
        border.width: root.borderWidth
        border.color: root.borderColor
        clip: true

        ImageWidget {
            objectName: "editableImagePicture"
            anchors.fill: parent
            anchors.margins: root.borderWidth
            visible: root.shown.length > 0
            url: root.shown
            radius: root.radius
            fit: root.fit
        }
        Label {
            anchors.centerIn: parent
            width: parent.width - 24
            visible: root.shown.length === 0
            text: root.placeholder
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: AppTheme.grey
            font.pixelSize: 14
            textFormat: Text.PlainText
        }

        // The upload bar for a picked, not yet uploaded image.
        Rectangle {
            objectName: "editableImageUploadBar"
            visible: root.controller && root.controller.uploadBarShown
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 48
            color: Qt.rgba(0, 0, 0, 0.5)
            AbstractButton {
                id: uploadButton
                objectName: "editableImageUpload"
                anchors.centerIn: parent
                padding: 8
                leftPadding: 14
                rightPadding: 14
                text: root.uploadLabel
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: {
                    const path = root.controller.image
                    if (typeof root.uploadAction === "function")
                        root.uploadAction(path)
                    root.controller.hideUploadBar()
                }
                background: Rectangle {
                    radius: 6
                    color: Qt.rgba(root.uploadColor.r, root.uploadColor.g, root.uploadColor.b, 0.7)
                }
                contentItem: Row {
                    spacing: 6
                    MaterialIcon { anchors.verticalCenter: parent.verticalCenter; name: "cloud_upload"; size: 18; color: AppTheme.white }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: uploadButton.text
                        color: AppTheme.white
                        font: AppTextStyle.titleSmall
                        textFormat: Text.PlainText
                    }
                }
            }
        }
    }

    component TileButton: AbstractButton {
        id: round
        property string iconName
        property color tint
        width: 32
        height: 32
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: clicked()
        ToolTip.visible: hovered
        ToolTip.text: text
        hoverEnabled: true
        background: Rectangle { radius: 16; color: round.tint; opacity: round.hovered ? 0.85 : 1 }
        contentItem: MaterialIcon { name: round.iconName; size: 18; color: AppTheme.white }
    }

    TileButton {
        objectName: "editableImageEdit"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        text: "Choose image"
        iconName: "edit"
        tint: root.editColor
        onClicked: if (root.controller) root.controller.pickImage()
    }
    TileButton {
        objectName: "editableImageClear"
        visible: root.shown.length > 0
        anchors.top: parent.top
        anchors.topMargin: 48
        anchors.right: parent.right
        anchors.rightMargin: 8
        text: "Clear image"
        iconName: "close"
        tint: root.clearColor
        onClicked: if (root.controller) root.controller.confirmClearImage()
    }
}
