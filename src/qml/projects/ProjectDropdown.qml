import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// A labelled choice from a list of {id, name}: a grey placeholder with a small spinner while
// the list is empty, then a full-width dropdown in a thin brand-green frame.
ColumnLayout {
    id: root
    property string label
    property string hint
    property var entries: []
    property int currentIndex: -1
    property string errorText
    signal chosen(int index)

    spacing: 0

    // The box shows the form's choice, nothing included: a box given its entries would
    // otherwise pick the first one by itself.
    function syncIndex() {
        if (combo.currentIndex !== root.currentIndex)
            combo.currentIndex = root.currentIndex
    }
    onCurrentIndexChanged: syncIndex()

    Item { Layout.preferredHeight: Dimens.gap8 }
    Label {
        text: root.label
        color: AppTheme.black
        font: AppTextStyle.body1
        textFormat: Text.PlainText
        Layout.bottomMargin: Dimens.gap8
    }
    Rectangle {
        objectName: root.objectName + "Placeholder"
        visible: root.entries.length === 0
        Layout.fillWidth: true
        Layout.preferredHeight: 56
        radius: Dimens.r(8)
        color: AppTheme.placeholderFill
        BusyIndicator {
            anchors.centerIn: parent
            width: 24
            height: 24
            running: parent.visible
            Accessible.name: root.label + " loading"
        }
    }
    ComboBox {
        id: combo
        objectName: root.objectName + "Combo"
        visible: root.entries.length > 0
        Layout.fillWidth: true
        Layout.preferredHeight: 56
        model: root.entries
        textRole: "name"
        onCountChanged: Qt.callLater(root.syncIndex)
        Component.onCompleted: root.syncIndex()
        displayText: currentIndex < 0 ? root.hint : currentText
        Accessible.name: root.label
        Material.accent: AppTheme.primary
        onActivated: (index) => { if (index >= 0) root.chosen(index) }
        background: Rectangle {
            radius: Dimens.r(8)
            color: AppTheme.fieldFill
            border.width: combo.activeFocus ? 2 : 1
            border.color: root.errorText.length > 0 ? AppTheme.error : AppTheme.primary
        }
        contentItem: Label {
            leftPadding: Dimens.gap16
            rightPadding: combo.indicator ? combo.indicator.width + Dimens.gap8 : Dimens.gap8
            verticalAlignment: Text.AlignVCenter
            text: combo.displayText
            color: combo.currentIndex < 0 ? AppTheme.hint : AppTheme.textOnSurface
            font: AppTextStyle.body2
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        delegate: ItemDelegate {
            required property var modelData
            required property int index
            width: combo.width
            highlighted: combo.highlightedIndex === index
            text: modelData.name // the option's accessible name
            contentItem: Label {
                text: modelData.name
                font: AppTextStyle.body2
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
            }
        }
    }
    FieldErrorLine {
        Layout.fillWidth: true
        Layout.topMargin: Dimens.gap4
        Layout.leftMargin: Dimens.gap16
        text: root.errorText
        textName: "dropdownErrorText"
    }
    Item { Layout.preferredHeight: Dimens.gap8 }
}
