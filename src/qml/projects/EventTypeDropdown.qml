import QtQuick
import Pivra

// "Event Type": the event types of the service; choosing one rebuilds the name inputs.
ProjectDropdown {
    id: root
    objectName: "eventTypeDropdown"
    required property ProjectFormController controller
    label: "Event Type"
    hint: "Select event type"
    entries: controller ? controller.eventTypes : []
    currentIndex: controller ? controller.eventTypeIndex : -1
    onChosen: (index) => { root.controller.selectEventType(index); root.errorText = "" }
}
