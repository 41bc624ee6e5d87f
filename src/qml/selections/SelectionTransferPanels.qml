import QtQuick
import Pivra

// The floating panels of find-and-copy (blue bar) and download (green bar), bottom right above
// every screen, stacked above the upload panel when that one shows too.
Column {
    id: root
    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.rightMargin: Dimens.gap20
    // Room for the upload panel below, when it is shown.
    anchors.bottomMargin: UploadPanelState.shown ? Dimens.gap20 + 100 : Dimens.gap20
    spacing: Dimens.gap8
    z: 500

    FloatingProgressPanel {
        objectName: "copyProgressPanel"
        namePrefix: "copyPanel"
        visible: PhotoSelections.copyPanel.shown
        hasProgress: PhotoSelections.copyPanel.hasProgress
        preparingText: "Preparing files..."
        fileName: PhotoSelections.copyPanel.fileName
        statusLine: PhotoSelections.copyPanel.countLine
        progress: PhotoSelections.copyPanel.progress
        barColor: AppTheme.progressBlue
        closeName: "Cancel copy"
        onCloseClicked: PhotoSelections.copyPanel.cancel()
    }
    FloatingProgressPanel {
        objectName: "downloadProgressPanel"
        namePrefix: "downloadPanel"
        visible: PhotoSelections.downloadPanel.shown
        hasProgress: PhotoSelections.downloadPanel.hasProgress
        preparingText: "Preparing download..."
        fileName: PhotoSelections.downloadPanel.fileName
        statusLine: PhotoSelections.downloadPanel.countLine
        progress: PhotoSelections.downloadPanel.progress
        barColor: AppTheme.primary
        closeName: "Cancel download"
        onCloseClicked: PhotoSelections.downloadPanel.cancel()
    }
}
