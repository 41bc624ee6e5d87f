import QtQuick
import Pivra
import QtQuick.Controls

// A flat text button in the theme's green (or a given colour).
Button {
    id: control
    property color textColor: AppTheme.primary

    flat: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (control.enabled) control.clicked()

    contentItem: Label {
        text: control.text
        font: AppTextStyle.button
        color: control.enabled ? control.textColor : AppTheme.grey
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
    }
}
