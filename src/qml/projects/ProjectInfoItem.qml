import QtQuick
import Pivra
import QtQuick.Controls

// A small grey label above its value.
Column {
    id: root
    property string label
    property string value
    width: parent ? parent.width : implicitWidth
    spacing: Dimens.gap2
    Label {
        text: root.label
        color: AppTheme.grey
        font: AppTextStyle.small
        textFormat: Text.PlainText
    }
    Label {
        objectName: root.objectName + "Value"
        width: parent.width
        text: root.value
        color: AppTheme.textOnSurface
        font: AppTextStyle.body2
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
}
