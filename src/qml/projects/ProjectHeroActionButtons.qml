import QtQuick
import Pivra

// The "More options" button of the hero; it opens the "Project Options" sheet.
AppIconButton {
    id: root
    objectName: "projectOptionsButton"
    signal optionsRequested()

    implicitWidth: 40
    implicitHeight: 30
    text: "More options"
    iconName: "more_vert"
    onClicked: optionsRequested()
}
