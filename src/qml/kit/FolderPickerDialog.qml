import QtQuick
import Pivra
import QtQuick.Dialogs

// The platform's folder picker for a FilePickRequest: answers with the one chosen folder.
Item {
    id: root
    required property FilePickRequest request

    function dismiss() { request.reject() }

    FolderDialog {
        id: dialog
        title: root.request.title
        currentFolder: root.request.startFolder
        onAccepted: root.request.accept([selectedFolder])
        onRejected: root.request.reject()
    }
    Component.onCompleted: dialog.open()
    // Answered elsewhere (the route removed, the app leaving): Qt's own dialog outlives this item
    // on screen unless it is closed here.
    Component.onDestruction: dialog.close()
}
