import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Controls.Material

// The root window. It mirrors the navigator: pages in the stack view, dialogs and sheets in
// popups above them, then the notices and the busy overlay above everything.
ApplicationWindow {
    id: window
    objectName: "mainWindow"

    title: "Pivra Studio"
    width: 1200
    height: 720
    minimumWidth: 800
    minimumHeight: 600
    visible: true
    color: AppTheme.windowBackground

    Material.theme: Material.Light
    Material.primary: AppTheme.primary
    Material.accent: AppTheme.primary
    Material.background: AppTheme.windowBackground
    Material.foreground: AppTheme.textOnSurface

    // A full-screen page (the image viewer) closes before the window does.
    onClosing: (close) => { if (Navigator.interceptWindowClose()) close.accepted = false }

    Binding { target: Dimens; property: "windowWidth"; value: window.width }
    Binding { target: Dimens; property: "windowHeight"; value: window.height }

    // Route id -> the page item or dialog host that shows it.
    property var routeItems: ({})

    function buildPage(id, screen, properties) {
        const component = Qt.createComponent(screen)
        let item = null
        let failure = ""
        if (component.status === Component.Ready) {
            item = component.createObject(pages, properties)
            if (!item)
                failure = "The screen " + screen + " could not be built."
        } else {
            failure = component.errorString()
        }
        if (!item)
            item = errorPage.createObject(pages, { errorText: failure })
        item.StackView.removed.connect(item.destroy)
        routeItems[id] = item
        return item
    }

    function openDialog(id, component, properties, kind) {
        if (kind === 3) { // a native dialog draws itself
            const nativeDialog = Qt.createComponent(component).createObject(window, properties)
            routeItems[id] = nativeDialog
            return
        }
        const host = dialogHost.createObject(window, {
            routeId: id, kind: kind, component: component, properties: properties,
            dismissible: properties.request ? properties.request.dismissible : true
        })
        routeItems[id] = host
        host.open()
    }

    function closeDialog(id) {
        const item = routeItems[id]
        delete routeItems[id]
        if (!item)
            return
        if (item.close) {
            item.closingFromNavigator = true
            item.close()
        }
        // At once: the content refers to its request or controller, which goes right after.
        item.destroy()
    }

    Connections {
        target: Navigator
        function onPagePushed(id, screen, properties) {
            pages.push(buildPage(id, screen, properties))
        }
        function onPageReplaced(id, screen, properties, replaceAll) {
            const item = buildPage(id, screen, properties)
            if (pages.depth === 0)
                pages.push(item, {}, StackView.Immediate)
            else if (replaceAll)
                pages.replace(null, item)
            else
                pages.replace(pages.currentItem, item)
        }
        function onPagePopped(id) {
            delete routeItems[id]
            pages.pop()
        }
        function onDialogOpened(id, component, properties, kind) { openDialog(id, component, properties, kind) }
        function onDialogClosed(id) { closeDialog(id) }
    }

    StackView {
        id: pages
        objectName: "pages"
        anchors.fill: parent
        focus: true
    }

    Shortcut {
        sequences: [StandardKey.Back]
        onActivated: Navigator.userBack()
    }
    Shortcut {
        sequence: "Esc"
        onActivated: Navigator.userBack()
    }

    Component { id: errorPage; CustomErrorWidget {} }
    Component { id: dialogHost; DialogHost {} }

    // The upload progress panel, above every screen while an upload runs.
    UploadProgressPanel {}
    // Find-and-copy and download of photo selections.
    SelectionTransferPanels {}

    // Above every screen and dialog.
    PlainNotice {}
    StyledNotice {}
    BusyOverlay {}
}
