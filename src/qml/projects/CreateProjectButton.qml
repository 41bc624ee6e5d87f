import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Controls.Material

// The raised "Create Project" button in the brand green; it opens the project form.
Button {
    id: control
    objectName: "createProjectButton"
    text: "Create Project"
    highlighted: true
    leftPadding: Dimens.w(20)
    rightPadding: Dimens.w(20)
    topPadding: Math.max(8, Dimens.h(10))
    bottomPadding: Math.max(8, Dimens.h(10))
    Material.background: "#41B448"
    Material.foreground: AppTheme.white
    Material.elevation: 2

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: control.clicked()

    onClicked: Navigator.toNamed("/project/create")

    contentItem: Row {
        spacing: Dimens.w(8)
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "add"
            color: AppTheme.white
            size: Math.max(18, Dimens.sp(20))
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font: AppTextStyle.titleSmall
            color: AppTheme.white
            textFormat: Text.PlainText
        }
    }
}
