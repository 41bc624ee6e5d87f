import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Controls.Material
import Qt5Compat.GraphicalEffects

// The centred loading indicator: a white rounded box with a soft shadow and a blue circle.
Item {
    implicitWidth: 140
    implicitHeight: 140
    Accessible.role: Accessible.Indicator
    Accessible.name: "Loading"

    RectangularGlow {
        anchors.fill: box
        glowRadius: 10
        spread: 0.2
        cornerRadius: box.radius + glowRadius
        color: AppTheme.cardShadow
    }
    Rectangle {
        id: box
        anchors.centerIn: parent
        width: 100
        height: 100
        radius: 10
        color: AppTheme.white
        BusyIndicator {
            anchors.fill: parent
            anchors.margins: 20
            running: true
            Material.accent: AppTheme.progressBlue
        }
    }
}
