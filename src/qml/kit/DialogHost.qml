import QtQuick
import Pivra
import QtQuick.Controls

// Hosts one dialog or bottom sheet route of the navigator above every screen.
Popup {
    id: host
    property int routeId
    property int kind: 1 // 1 dialog, 2 sheet
    property url component
    property var properties
    property bool dismissible: true
    property bool closingFromNavigator: false
    readonly property Item content: loader.item

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    padding: 0
    closePolicy: dismissible ? (Popup.CloseOnPressOutside | Popup.CloseOnEscape) : Popup.NoAutoClose
    x: kind === 2 ? 0 : Math.round((parent.width - width) / 2)
    y: kind === 2 ? parent.height - height : Math.round((parent.height - height) / 2)
    width: kind === 2 ? parent.width : (loader.item ? loader.item.width : 0)
    height: loader.item ? loader.item.height : 0
    background: Item {}

    Overlay.modal: Rectangle { color: AppTheme.alpha(AppTheme.black, 0.35) }

    Loader {
        id: loader
        width: host.kind === 2 ? host.width : undefined
        Component.onCompleted: setSource(host.component, host.properties)
        onStatusChanged: if (status === Loader.Error) console.warn("dialog failed to build:", host.component)
    }

    onOpened: if (loader.item && loader.item.focusFirst) loader.item.focusFirst()

    // Closed by a click outside or Escape: the dialog answers "dismissed".
    onClosed: {
        if (!closingFromNavigator && loader.item && loader.item.dismiss)
            loader.item.dismiss()
    }
}
