import QtQuick
import Pivra
import QtQuick.Dialogs

// The platform's save-file dialog for a FilePickRequest that proposes a file.
Item {
    id: root
    required property FilePickRequest request

    function dismiss() { request.reject() }

    FileDialog {
        id: dialog
        title: root.request.title
        nameFilters: root.request.nameFilters
        defaultSuffix: root.request.defaultSuffix
        fileMode: FileDialog.SaveFile
        currentFolder: root.request.proposedFolder
        selectedFile: root.request.proposedFile
        onAccepted: root.request.accept([selectedFile])
        onRejected: root.request.reject()
    }
    Component.onCompleted: dialog.open()
    // Answered elsewhere (the route removed, the app leaving): Qt's own dialog outlives this item
    // on screen unless it is closed here.
    Component.onDestruction: dialog.close()
}
