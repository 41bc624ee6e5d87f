import QtQuick
import Pivra
import QtQuick.Dialogs

// The platform's file-open dialog for a FilePickRequest.
Item {
    id: root
    required property FilePickRequest request

    function dismiss() { request.reject() }

    FileDialog {
        id: dialog
        title: root.request.title
        nameFilters: root.request.nameFilters
        fileMode: root.request.multiple ? FileDialog.OpenFiles : FileDialog.OpenFile
        currentFolder: root.request.startFolder
        onAccepted: root.request.accept(selectedFiles)
        onRejected: root.request.reject()
    }
    Component.onCompleted: dialog.open()
    // Answered elsewhere (the route removed, the app leaving): Qt's own dialog outlives this item
    // on screen unless it is closed here.
    Component.onDestruction: dialog.close()
}
