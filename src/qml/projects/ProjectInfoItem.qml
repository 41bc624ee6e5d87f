import QtQuick
import Pivra
import QtQuick.Controls

// A small grey label above its value.
Column {
    id: root
    property string label
    property string value
    width: parent ? parent.width : implicitWidth
    spacing: 2
    Label {
        text: root.label
        color: AppTheme.grey
        font.pixelSize: Math.max(11, Dimens.sp(12))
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
