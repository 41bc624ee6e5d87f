import QtQuick
import Pivra
import QtQuick.Controls

// The "More options" button of the hero; it opens the "Project Options" sheet.
ToolButton {
    id: root
    objectName: "projectOptionsButton"
    signal optionsRequested()

    implicitWidth: 40
    implicitHeight: 30
    padding: 0
    ToolTip.visible: hovered
    ToolTip.text: "More options"
    ToolTip.delay: 500
    Accessible.role: Accessible.Button
    Accessible.name: "More options"
    Accessible.onPressAction: clicked()
    onClicked: optionsRequested()
    contentItem: MaterialIcon { name: "more_vert"; size: 22; color: AppTheme.textOnSurface }
}
