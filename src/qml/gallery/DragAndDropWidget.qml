import QtQuick
import Pivra
import QtQuick.Controls

// The drop zone: image files dragged from the file manager and dropped here, or picked after a
// click on the icon or the text, are passed on through filesSelected as local paths.
Rectangle {
    id: root
    objectName: "dragAndDropWidget"
    signal filesSelected(var paths)

    implicitHeight: 200
    radius: 8
    color: AppTheme.alpha(AppTheme.white, 0.3)
    border.width: 2
    border.color: AppTheme.alpha(AppTheme.grey, 0.5)

    DragAndDropWidgetController {
        id: zone
        onFilesSelected: (paths) => root.filesSelected(paths)
    }

    DropArea {
        id: dropArea
        objectName: "galleryDropArea"
        anchors.fill: parent
        onEntered: (drag) => { drag.accepted = drag.hasUrls }
        onDropped: (drop) => {
            if (!drop.hasUrls)
                return
            drop.accept(Qt.CopyAction)
            zone.onDropped(drop.urls)
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 8

        ToolButton {
            objectName: "pickImagesButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 50 + 16
            height: 50 + 16
            Accessible.role: Accessible.Button
            Accessible.name: "Select images to upload"
            Accessible.onPressAction: zone.pickFiles()
            onClicked: zone.pickFiles()
            contentItem: MaterialIcon {
                name: "cloud_upload"
                color: AppTheme.progressBlue
                size: 50
            }
        }
        Label {
            objectName: "dropZoneText"
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            text: "Drag & Drop your images here\nor click to select"
            color: AppTheme.textMuted
            font: AppTextStyle.plain14
            textFormat: Text.PlainText
            Accessible.role: Accessible.Button
            Accessible.name: "Drag & Drop your images here or click to select"
            Accessible.onPressAction: zone.pickFiles()
            TapHandler { onTapped: zone.pickFiles() }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }
}
