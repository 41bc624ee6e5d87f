import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The signed-in workspace: the rail on the left, a divider, and the chosen section. While the
// home data loads, only the loading indicator shows.
Rectangle {
    id: root
    objectName: "homeView"
    required property HomeController controller
    color: AppTheme.windowBackground

    // The controller goes with the route, a moment before this screen's exit transition ends.
    readonly property bool loading: controller ? controller.isLoading : false

    LoadingWidget {
        objectName: "homeLoading"
        anchors.centerIn: parent
        visible: root.loading
    }

    RowLayout {
        anchors.fill: parent
        visible: !root.loading
        spacing: 0

        NavBarWidget {
            Layout.fillHeight: true
            controller: root.controller
        }
        Divider { vertical: true }
        HomeBody {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: Dimens.w(12)
            Layout.rightMargin: Dimens.w(12)
            controller: root.controller
        }
    }
}
