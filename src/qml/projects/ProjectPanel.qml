import QtQuick
import Pivra
import Qt5Compat.GraphicalEffects

// The white card of the project pages: rounded corners, a thin light border and a soft shadow
// for its elevation. Children go in `content`, laid out by the user.
Item {
    id: root
    default property alias content: body.data
    property real radius: Dimens.r(16)
    property real elevation: 2
    property color color: AppTheme.surface
    property real padding: Dimens.w(16)
    property alias body: body

    implicitHeight: body.childrenRect.height + 2 * padding

    RectangularGlow {
        anchors.fill: frame
        visible: root.elevation > 0
        glowRadius: root.elevation * 2
        spread: 0.05
        cornerRadius: frame.radius + glowRadius
        color: Qt.rgba(0, 0, 0, 0.08)
    }
    Rectangle {
        id: frame
        anchors.fill: parent
        radius: root.radius
        color: root.color
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.07)
    }
    Item {
        id: body
        anchors.fill: parent
        anchors.margins: root.padding
    }
}
