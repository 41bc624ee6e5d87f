import QtQuick
import Pivra
import QtQuick.Layouts

// A thin rule across a card or a section, or, `vertical`, between side-by-side panels (it then
// fills the height of its layout).
// - vertical, thickness (1), color (the theme's divider; dividerLight inside cards)
Rectangle {
    property bool vertical: false
    property real thickness: 1

    color: AppTheme.divider
    implicitWidth: vertical ? thickness : 0
    implicitHeight: vertical ? 0 : thickness
    Layout.fillWidth: !vertical
    Layout.fillHeight: vertical
    Layout.preferredWidth: vertical ? thickness : -1
    Layout.preferredHeight: vertical ? -1 : thickness
}
