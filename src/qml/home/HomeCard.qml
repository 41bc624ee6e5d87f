import QtQuick
import Pivra

// The white rounded card of the home sections.
Rectangle {
    radius: Dimens.r(16)
    color: AppTheme.surface
    border.width: 1
    border.color: Qt.rgba(0, 0, 0, 0.07)
}
