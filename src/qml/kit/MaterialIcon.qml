import QtQuick
import Pivra

// An icon from the Material Icons font, by its ligature name ("home", "folder", "delete").
Text {
    property string name
    property real size: Dimens.sp(24)

    text: name
    color: AppTheme.primary
    font.family: AppTheme.iconFont
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
    Accessible.ignored: true
}
