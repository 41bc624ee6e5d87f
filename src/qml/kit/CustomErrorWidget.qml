import QtQuick
import Pivra
import QtQuick.Controls

// Shown in place of a screen that failed to build: a plain surface with the error text.
Rectangle {
    property string errorText
    color: AppTheme.surface

    Label {
        anchors.fill: parent
        anchors.margins: 24
        text: parent.errorText
        font: AppTextStyle.body1
        color: AppTheme.textOnSurface
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
    }
}
