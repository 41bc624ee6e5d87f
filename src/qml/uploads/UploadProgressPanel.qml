import QtQuick
import Pivra

// The floating upload progress panel: 20 from the right and bottom edges of the window, above
// every screen, shown while an upload run lasts. Its close button pauses the run (the files
// left stay pending).
FloatingProgressPanel {
    objectName: "uploadProgressPanel"
    namePrefix: "uploadPanel"
    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.rightMargin: Dimens.gap20
    anchors.bottomMargin: Dimens.gap20
    visible: UploadPanelState.shown

    hasProgress: UploadPanelState.hasProgress
    preparingText: "Preparing upload..."
    fileName: UploadPanelState.fileName
    statusLine: UploadPanelState.statusLine
    detailLine: UploadPanelState.paceLine
    progress: UploadPanelState.progress
    // A run that ended with files not uploaded does not end on a success-green bar.
    barColor: UploadPanelState.status === "Finished" && UploadPanelState.current < UploadPanelState.total
              ? AppTheme.orange : AppTheme.primary
    closeName: "Pause upload"
    onCloseClicked: UploadPanelState.cancel()
    actions: UploadPanelState.waitingForConnection ? ["Try now", "Pause"] : []
    onActionClicked: (text) => text === "Try now" ? UploadPanelState.tryNow() : UploadPanelState.cancel()
}
