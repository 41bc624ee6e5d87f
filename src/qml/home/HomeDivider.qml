import QtQuick
import Pivra
import QtQuick.Layouts

// A horizontal rule across a section or a card.
Rectangle {
    property real thickness: 1
    Layout.fillWidth: true
    Layout.preferredHeight: thickness
    implicitHeight: thickness
    color: Qt.rgba(0, 0, 0, 0.12)
}
