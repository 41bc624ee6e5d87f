import QtQuick
import Pivra
import QtQuick.Controls
import Qt5Compat.GraphicalEffects

// A project status as a white pill: an icon and the status text in the status's colour. The
// colour follows the text in any letter case; no status at all is grey "Unknown Status".
Item {
    id: root
    objectName: "statusChip"

    // The status text; undefined or null when the project has none.
    property var status
    // When set, the chip is a button (the workspace's status sheet).
    property bool tappable: false
    signal clicked()

    readonly property bool hasStatus: status !== undefined && status !== null
    readonly property string key: hasStatus ? String(status).toLowerCase() : ""
    readonly property string text: hasStatus ? String(status) : "Unknown Status"
    readonly property color statusColor: !hasStatus ? "#9E9E9E"
                                       : key === "completed" ? "#388E3C"
                                       : key === "in progress" ? "#1976D2"
                                       : key === "scheduled" ? "#F57C00"
                                       : key === "cancelled" ? "#D32F2F"
                                       : "#7B1FA2"
    readonly property string iconName: !hasStatus ? "help_outline"
                                     : key === "completed" ? "check_circle_outline"
                                     : key === "in progress" ? "pending"
                                     : key === "scheduled" ? "event_available"
                                     : key === "cancelled" ? "highlight_off"
                                     : "help_outline"

    implicitWidth: row.implicitWidth + Dimens.w(20)
    implicitHeight: Math.max(24, row.implicitHeight + Dimens.h(10))

    Accessible.role: tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: tappable ? "Status: " + text : text
    Accessible.onPressAction: if (tappable) root.clicked()
    activeFocusOnTab: tappable
    Keys.onSpacePressed: if (tappable) root.clicked()
    Keys.onReturnPressed: if (tappable) root.clicked()

    RectangularGlow {
        anchors.fill: pill
        glowRadius: 3
        spread: 0.1
        cornerRadius: pill.radius + glowRadius
        color: Qt.rgba(0, 0, 0, 0.12)
    }
    Rectangle {
        id: pill
        objectName: "statusChipPill"
        anchors.fill: parent
        radius: 20
        color: AppTheme.white
        border.width: root.activeFocus ? 2 : 0
        border.color: root.statusColor
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: Dimens.w(4)
        MaterialIcon {
            objectName: "statusChipIcon"
            anchors.verticalCenter: parent.verticalCenter
            name: root.iconName
            color: root.statusColor
            size: 16
        }
        Label {
            objectName: "statusChipText"
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: root.statusColor
            font.pixelSize: Math.max(11, Dimens.sp(12))
            font.weight: Font.Bold
            textFormat: Text.PlainText
        }
    }
    TapHandler {
        enabled: root.tappable
        onTapped: root.clicked()
    }
    HoverHandler {
        enabled: root.tappable
        cursorShape: Qt.PointingHandCursor
    }
}
