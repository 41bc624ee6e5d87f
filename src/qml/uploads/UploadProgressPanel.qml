import QtQuick
import Pivra
import QtQuick.Controls

// The floating upload progress panel: a small dark card 20 from the right and bottom edges of
// the window, above every screen, shown while an upload run lasts. Its close button pauses the
// run (the files left stay pending).
Rectangle {
    id: panel
    objectName: "uploadProgressPanel"

    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.rightMargin: 20
    anchors.bottomMargin: 20
    z: 500
    width: 250
    height: content.implicitHeight + 24
    radius: 8
    color: Qt.rgba(0.13, 0.13, 0.13, 0.92)
    visible: UploadPanelState.shown

    Accessible.role: Accessible.ProgressBar
    Accessible.name: UploadPanelState.hasProgress
                     ? UploadPanelState.fileName + ", " + UploadPanelState.statusLine
                     : preparing.text

    // Clicks on the card stay on the card.
    MouseArea { anchors.fill: parent }

    Column {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 6

        Label {
            id: preparing
            objectName: "uploadPanelPreparing"
            visible: !UploadPanelState.hasProgress
            text: "Preparing upload..."
            color: AppTheme.white
            font: AppTextStyle.body2
            textFormat: Text.PlainText
        }

        Item {
            visible: UploadPanelState.hasProgress
            width: parent.width
            height: Math.max(fileName.implicitHeight, closeButton.height)

            Label {
                id: fileName
                objectName: "uploadPanelFileName"
                anchors.left: parent.left
                anchors.right: closeButton.left
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                text: UploadPanelState.fileName
                elide: Text.ElideRight
                color: AppTheme.white
                font: AppTextStyle.body2
                textFormat: Text.PlainText
            }
            AbstractButton {
                id: closeButton
                objectName: "uploadPanelClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                Accessible.role: Accessible.Button
                Accessible.name: "Pause upload"
                Accessible.onPressAction: clicked()
                onClicked: UploadPanelState.cancel()
                contentItem: MaterialIcon {
                    name: "close"
                    size: 16
                    color: closeButton.hovered ? AppTheme.white : "#BDBDBD"
                }
                background: null
            }
        }

        Label {
            objectName: "uploadPanelStatus"
            visible: UploadPanelState.hasProgress
            text: UploadPanelState.statusLine
            color: "#BDBDBD"
            font: AppTextStyle.body2
            textFormat: Text.PlainText
        }

        // The progress bar: a green fill to the run's fraction.
        Rectangle {
            objectName: "uploadPanelBar"
            visible: UploadPanelState.hasProgress
            width: parent.width
            height: 6
            radius: 3
            color: Qt.rgba(1, 1, 1, 0.2)

            Rectangle {
                objectName: "uploadPanelBarFill"
                width: parent.width * Math.max(0, Math.min(1, UploadPanelState.progress))
                height: parent.height
                radius: parent.radius
                color: AppTheme.primary
            }
        }
    }
}
