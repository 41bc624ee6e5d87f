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
    anchors.rightMargin: Dimens.gap20
    anchors.bottomMargin: Dimens.gap20
    z: 500
    width: 250
    height: content.implicitHeight + 2 * Dimens.gap12
    radius: Dimens.radius
    color: AppTheme.floatingPanel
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
        anchors.margins: Dimens.gap12
        spacing: Dimens.gap6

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
                anchors.rightMargin: Dimens.gap6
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
                    size: Dimens.iconSmall
                    color: closeButton.hovered ? AppTheme.white : AppTheme.textFaint
                }
                background: null
            }
        }

        Label {
            objectName: "uploadPanelStatus"
            visible: UploadPanelState.hasProgress
            text: UploadPanelState.statusLine
            color: AppTheme.textFaint
            font: AppTextStyle.body2
            textFormat: Text.PlainText
        }

        // The progress bar: a green fill to the run's fraction.
        Rectangle {
            objectName: "uploadPanelBar"
            visible: UploadPanelState.hasProgress
            width: parent.width
            height: Dimens.gap6
            radius: height / 2
            color: AppTheme.alpha(AppTheme.white, 0.2)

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
