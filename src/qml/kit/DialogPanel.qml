import QtQuick
import Pivra

// The white panel behind every dialog: 24-pixel corners, at most 400 (scaled) pixels wide.
Rectangle {
    default property alias content: column.data
    property real horizontalPadding: Dimens.w(16)

    width: Math.min(Dimens.w(400), Dimens.windowWidth - 32)
    implicitHeight: column.implicitHeight
    height: implicitHeight
    radius: Dimens.radiusDialog
    color: AppTheme.surface

    Column {
        id: column
        x: parent.horizontalPadding
        width: parent.width - 2 * parent.horizontalPadding
    }
}
