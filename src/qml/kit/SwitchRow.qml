import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// A setting that a switch turns on and off: a bold label, a caption (and an optional red note)
// beneath it, the switch at the right. The switch shows `checked` only: a flip asks for the
// change through toggled(), and the owner moves `checked` once the change was accepted.
// - label (also the switch's accessible name), caption, note; checked; busy: the switch waits
//   for an answer; accentColor; switchName: the switch's object name (for tests)
RowLayout {
    id: row
    property string label
    property string caption
    property string note
    property bool checked
    property bool busy: false
    property color accentColor: AppTheme.primary
    property alias switchName: toggle.objectName
    signal toggled()

    Layout.fillWidth: true
    spacing: Dimens.gap16

    // The switch sits level with the label, not with the middle of the whole text block (which
    // puts it below the label once the caption wraps).
    readonly property real labelCentre: Math.max(0, (toggle.implicitHeight - title.implicitHeight) / 2)

    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: row.labelCentre
        spacing: Dimens.gap4
        Label {
            id: title
            objectName: row.switchName.length > 0 ? row.switchName + "Label" : ""
            Layout.fillWidth: true
            text: row.label
            font: AppTextStyle.rowTitle
            color: AppTheme.textOnSurface
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
        Label {
            Layout.fillWidth: true
            text: row.caption
            font: AppTextStyle.rowCaption
            color: AppTheme.textMuted
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
        Label {
            Layout.fillWidth: true
            visible: row.note.length > 0
            text: row.note
            font: AppTextStyle.rowNote
            color: AppTheme.redDark
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
    }
    Switch {
        id: toggle
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: Math.max(0, (title.implicitHeight - toggle.implicitHeight) / 2)
        checked: row.checked
        enabled: !row.busy
        Material.accent: row.accentColor
        Accessible.name: row.label
        // Until the owner moves `checked` (and after a refusal) the switch shows it as it is.
        onToggled: {
            row.toggled()
            checked = Qt.binding(() => row.checked)
        }
    }
}
