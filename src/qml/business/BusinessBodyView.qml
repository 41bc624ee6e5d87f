import QtQuick
import Pivra
import QtQuick.Layouts

// The business screen's body: only the loading indicator while the business is read, then the
// side navigation and the chosen section. Each section is built when first shown and kept, so
// unsaved edits and scroll positions stay while the user switches.
Item {
    id: root
    required property BusinessController controller
    readonly property bool loading: controller ? controller.isLoading : true
    // Any value outside the four sections shows the overview.
    readonly property int section: {
        const selected = controller ? controller.selectedSection : 0
        return selected >= 0 && selected <= 3 ? selected : 0
    }

    LoadingWidget {
        objectName: "businessLoading"
        anchors.centerIn: parent
        visible: root.loading
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0
        visible: !root.loading

        BusinessSideNavigation {
            Layout.fillHeight: true
            controller: root.controller
        }
        Divider { vertical: true }
        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: root.section

            Loader {
                active: !root.loading && (root.section === 0 || status === Loader.Ready)
                sourceComponent: Component {
                    BusinessOverviewView { screen: root.controller; controller: root.controller.detailsController() }
                }
            }
            Loader {
                active: !root.loading && (root.section === 1 || status === Loader.Ready)
                sourceComponent: Component { BusinessDetailsView { controller: root.controller.detailsController() } }
            }
            Loader {
                active: !root.loading && (root.section === 2 || status === Loader.Ready)
                sourceComponent: Component { BusinessBrandingView { controller: root.controller.detailsController() } }
            }
            Loader {
                active: !root.loading && (root.section === 3 || status === Loader.Ready)
                sourceComponent: Component { TeamManagementView { controller: root.controller.teamController() } }
            }
        }
    }
}
