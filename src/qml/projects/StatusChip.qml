import QtQuick
import Pivra

// A project status as a white pill: an icon and the status text in the status's colour. The
// colour follows the text in any letter case; no status at all is grey "Unknown Status".
Chip {
    id: root
    objectName: "statusChip"

    // The status text; undefined or null when the project has none.
    property var status

    readonly property bool hasStatus: status !== undefined && status !== null
    readonly property string key: hasStatus ? String(status).toLowerCase() : ""

    style: "elevated"
    text: hasStatus ? String(status) : "Unknown Status"
    color: !hasStatus ? AppTheme.grey
         : key === "completed" ? AppTheme.green
         : key === "in progress" ? AppTheme.blue
         : key === "scheduled" ? AppTheme.orange
         : key === "cancelled" ? AppTheme.redDark
         : AppTheme.purple
    iconName: !hasStatus ? "help_outline"
            : key === "completed" ? "check_circle_outline"
            : key === "in progress" ? "pending"
            : key === "scheduled" ? "event_available"
            : key === "cancelled" ? "highlight_off"
            : "help_outline"
    labelName: "statusChipText"
    iconObjectName: "statusChipIcon"
    accessibleName: tappable ? "Status: " + text : text
}
