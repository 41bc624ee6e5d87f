import QtQuick
import Pivra

// The full-width red "Delete Project" button at the end of the details page.
Item {
    id: root
    signal deleteRequested()
    implicitHeight: button.implicitHeight + Dimens.gap24

    RowButton {
        id: button
        objectName: "deleteProjectButton"
        width: parent.width
        implicitHeight: 48
        text: "Delete Project"
        centered: true
        spacing: Dimens.gap8
        iconName: "delete"
        iconSize: Dimens.icon
        iconColor: AppTheme.redInk
        textColor: AppTheme.redInk
        font: AppTextStyle.titleSmall
        radius: Dimens.radius
        fillColor: AppTheme.redPale
        hoverColor: AppTheme.redPaleHover
        borderColor: AppTheme.redBorder
        borderWidth: visualFocus ? 2 : 1
        onClicked: root.deleteRequested()
    }
}
