import QtQuick
import Pivra
import QtQuick.Layouts

// A card of the home sections: the kit's card surface with its content in a ColumnLayout
// (children size themselves with Layout.fillWidth and friends), optionally headed by an icon
// and a title above a divider.
// - heading, iconName: the heading row (none when heading is empty)
// - padding (scaled 20), spacing (scaled 14, between all rows)
// - content: the rows
CardSurface {
    id: root
    property string heading
    property string iconName
    property real padding: Dimens.w(20)
    property real spacing: Dimens.h(14)
    default property alias content: column.data

    implicitHeight: column.implicitHeight + 2 * padding

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: root.padding
        spacing: root.spacing

        CardHeading {
            visible: root.heading.length > 0
            Layout.fillWidth: true
            spacing: Dimens.w(8)
            text: root.heading
            iconName: root.iconName
            iconSize: Dimens.sp(22)
        }
        Divider { visible: root.heading.length > 0 }
    }
}
