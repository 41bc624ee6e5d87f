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
    property real radius: Dimens.radiusMedium
    property int fit: Image.PreserveAspectFit
    property color borderColor: AppTheme.textFaint
    property real borderWidth: 1
    property color editColor: AppTheme.blue
    property color clearColor: AppTheme.redDark
    property color uploadColor: AppTheme.primary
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
        color: root.shown.length > 0 ? AppTheme.white : AppTheme.tileFill
        border.width: root.borderWidth
        border.color: root.borderColor
        clip: true

        ImageWidget {
            objectName: "editableImagePicture"
            anchors.fill: parent
            anchors.margins: root.borderWidth
            visible: root.shown.length > 0
            url: root.shown
            localFile: root.controller ? root.controller.imageIsLocal : false
            radius: root.radius
            fit: root.fit
        }
        Label {
            anchors.centerIn: parent
            width: parent.width - 2 * Dimens.gap12
            visible: root.shown.length === 0
            text: root.placeholder
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: AppTheme.grey
            font: AppTextStyle.plain14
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
            color: AppTheme.scrim
            AbstractButton {
                id: uploadButton
                objectName: "editableImageUpload"
                anchors.centerIn: parent
                padding: Dimens.gap8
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
                    radius: Dimens.radiusSmall
                    color: AppTheme.alpha(root.uploadColor, 0.7)
                }
                contentItem: Row {
                    spacing: Dimens.gap6
                    MaterialIcon { anchors.verticalCenter: parent.verticalCenter; name: "cloud_upload"; size: Dimens.iconMedium; color: AppTheme.white }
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

    component TileButton: AppIconButton {
        style: "filled"
        size: 32
        iconSize: Dimens.iconMedium
        tooltipDelay: 0
    }

    TileButton {
        objectName: "editableImageEdit"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Dimens.gap8
        text: "Choose image"
        iconName: "edit"
        iconColor: root.editColor
        onClicked: if (root.controller) root.controller.pickImage()
    }
    TileButton {
        objectName: "editableImageClear"
        visible: root.shown.length > 0
        anchors.top: parent.top
        anchors.topMargin: 48
        anchors.right: parent.right
        anchors.rightMargin: Dimens.gap8
        text: "Clear image"
        iconName: "close"
        iconColor: root.clearColor
        onClicked: if (root.controller) root.controller.confirmClearImage()
    }
}
