import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The labelled picker of the nine watermark positions. Its selection lives in `selection`, which
// the owner may set back (a refused change); choosing an item calls `changed` with its key.
ColumnLayout {
    id: root
    required property WatermarkPositionController selection
    property string initialKey
    signal changed(string key)

    spacing: Dimens.gap8
    Component.onCompleted: selection.setInitialValue(initialKey)

    Label {
        text: "Watermark Position"
        font: AppTextStyle.body1
        color: AppTheme.black
        textFormat: Text.PlainText
    }
    ComboBox {
        id: combo
        objectName: "watermarkPosition"
        Layout.preferredWidth: 280
        model: root.selection.positions()
        textRole: "label"
        valueRole: "key"
        currentIndex: root.selection ? root.selection.selectedIndex : -1
        displayText: currentIndex >= 0 ? currentText : "Select a position"
        Material.background: AppTheme.surface
        Accessible.name: "Watermark Position"
        onActivated: (index) => {
            const key = model[index].key
            if (key === root.selection.value)
                return
            root.selection.value = key
            root.changed(key)
        }
    }
}
