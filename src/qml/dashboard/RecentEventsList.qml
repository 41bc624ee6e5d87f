import QtQuick
import Pivra
import QtQuick.Controls

// The dashboard's recent projects as cards, or the empty-project view when there are none.
Item {
    id: root
    objectName: "recentEventsList"
    required property HomeController controller
    readonly property int count: controller ? controller.recentEvents.count : 0

    implicitHeight: count === 0 ? empty.implicitHeight : cards.implicitHeight

    EmptyProjectWidget {
        id: empty
        width: parent.width
        visible: root.count === 0
    }

    Column {
        id: cards
        width: parent.width
        spacing: Dimens.h(12)
        visible: root.count > 0
        Repeater {
            model: root.controller ? root.controller.recentEvents : null
            delegate: RecentEventCard {
                width: cards.width
                onClicked: if (root.controller) root.controller.openRecentProject(index)
            }
        }
    }
}
