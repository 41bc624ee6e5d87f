import QtQuick
import Pivra
import QtQuick.Controls.Material

// The raised "Create Project" button in the brand green; it opens the project form.
AppButton {
    objectName: "createProjectButton"
    text: "Create Project"
    iconName: "add"
    topPadding: Math.max(8, Dimens.h(10))
    bottomPadding: Math.max(8, Dimens.h(10))
    Material.elevation: 2
    onClicked: Navigator.toNamed("/project/create")
}
