import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The AI delivery screen of the open project: the app bar with the project's title and, by the
// controller's state, the loading indicator, the error panel, the activation panel, or the side
// navigation with the section chosen in it.
Page {
    id: root
    objectName: "aiDeliveryView"
    required property AiDeliveryController controller

    // The controller goes with the route a moment before this screen's exit transition ends.
    readonly property string state: controller ? controller.state : "loading"
    readonly property int navIndex: controller ? controller.selectedNavIndex : 0

    background: Rectangle { color: AppTheme.windowBackground }

    header: ProjectAppBar {
        objectName: "aiDeliveryAppBar"
        title: root.controller ? root.controller.projectTitle : ""
    }

    Loader {
        anchors.fill: parent
        sourceComponent: root.state === "active" ? active
                       : root.state === "error" ? failed
                       : root.state === "inactive" ? inactive
                       : loading
    }

    Component {
        id: loading
        Item {
            objectName: "aiDeliveryLoading"
            LoadingWidget { anchors.centerIn: parent }
        }
    }
    Component {
        id: failed
        Item {
            AiServiceErrorWidget {
                anchors.centerIn: parent
                width: Math.min(parent.width - 2 * Dimens.gap24, 480)
                controller: root.controller
            }
        }
    }
    Component {
        id: inactive
        Item {
            AiServiceInactiveWidget {
                anchors.centerIn: parent
                width: Math.min(parent.width - 2 * Dimens.gap24, 520)
                controller: root.controller
            }
        }
    }
    Component {
        id: active
        RowLayout {
            spacing: 0

            AiDeliverySideNavigation {
                Layout.fillHeight: true
                controller: root.controller
            }
            Divider { vertical: true }
            ScrollView {
                id: sectionArea
                objectName: "aiSectionArea"
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentWidth: availableWidth
                clip: true

                Item {
                    width: sectionArea.availableWidth
                    implicitHeight: section.implicitHeight + 2 * Dimens.gap16
                    Loader {
                        id: section
                        objectName: "aiSection"
                        x: Dimens.gap16
                        y: Dimens.gap16
                        width: parent.width - 2 * Dimens.gap16
                        height: item ? item.implicitHeight : 0
                        sourceComponent: root.navIndex === 1 ? folders
                                       : root.navIndex === 2 ? qrCode
                                       : root.navIndex === 3 ? registrations
                                       : summary
                    }
                }

                Component {
                    id: summary
                    AiDeliverySummary { controller: root.controller }
                }
                Component {
                    id: folders
                    GalleryFolderManageWidget {
                        controller: root.controller.workspace
                        kind: 3
                    }
                }
                Component {
                    id: qrCode
                    AiQrCodeView { controller: root.controller }
                }
                Component {
                    id: registrations
                    AiRegistrationList {
                        controller: root.controller
                        availableHeight: sectionArea.availableHeight - 2 * Dimens.gap16
                    }
                }
            }
        }
    }
}
