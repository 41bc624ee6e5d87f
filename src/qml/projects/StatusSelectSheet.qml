import QtQuick
import Pivra

// The "Select Status" sheet: one row per status, the project's own ticked.
ProjectSheetPanel {
    id: root
    objectName: "statusSheet"
    required property ManageProjectController controller
    readonly property var statuses: controller ? controller.eventStatuses : []
    readonly property int current: controller ? controller.currentStatusIndex : -1

    function dismiss() { if (controller) controller.closeSheet() }

    heading: "Select Status"
    onCloseRequested: dismiss()

    Repeater {
        model: root.statuses
        delegate: ProjectSheetRow {
            required property var modelData
            required property int index
            objectName: "statusRow_" + index
            text: modelData.name
            iconName: index === root.current ? "check_circle" : "radio_button_unchecked"
            iconColor: index === root.current ? AppTheme.primary : AppTheme.grey
            Accessible.checkable: true
            Accessible.checked: index === root.current
            onClicked: root.controller.chooseStatus(index)
        }
    }
}
