import QtQuick
import Pivra

// "Event Status": the project statuses of the service.
ProjectDropdown {
    id: root
    objectName: "eventStatusDropdown"
    required property ProjectFormController controller
    label: "Event Status"
    hint: "Select event status"
    entries: controller ? controller.eventStatuses : []
    currentIndex: controller ? controller.eventStatusIndex : -1
    onChosen: (index) => { root.controller.selectEventStatus(index); root.errorText = "" }
}
