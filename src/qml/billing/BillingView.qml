import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The billing page: the title bar with its refresh action, then the side navigation and the
// chosen section. The body waits only while all three summary reads are running.
Rectangle {
    id: root
    objectName: "billingView"
    required property BillingController controller
    color: AppTheme.windowBackground

    // The controller goes with the route, a moment before this screen's exit transition ends.
    readonly property bool loading: controller ? controller.isLoading : true
    // 0 subscription, 1 plans, 2 transactions, 3 usage; anything else shows the subscription.
    readonly property int section: {
        const selected = controller ? controller.selectedSection : 0
        return selected >= 0 && selected <= 3 ? selected : 0
    }

    BackAppBar {
        id: appBar
        z: 2
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Billing & Subscription"
        centerTitle: false
        onBackClicked: Navigator.back()

        AppIconButton {
            objectName: "billingRefreshButton"
            anchors.right: parent.right
            anchors.rightMargin: Dimens.gap8
            anchors.verticalCenter: parent.verticalCenter
            text: "Refresh"
            iconName: "refresh"
            onClicked: if (root.controller) root.controller.refresh()
        }
    }

    LoadingWidget {
        objectName: "billingLoading"
        anchors.centerIn: body
        visible: root.loading
    }

    RowLayout {
        id: body
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 0
        visible: !root.loading

        BillingSideNavigation {
            Layout.fillHeight: true
            controller: root.controller
        }
        Divider { vertical: true }

        // Each section is built when first shown (which builds its controller) and kept.
        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: root.section

            Loader {
                active: !root.loading && (root.section === 0 || status === Loader.Ready)
                sourceComponent: Component {
                    BillingSection {
                        SubscriptionView {
                            width: parent.width
                            controller: BillingLookup.subscriptionController()
                            billing: root.controller
                        }
                    }
                }
            }
            Loader {
                active: !root.loading && (root.section === 1 || status === Loader.Ready)
                sourceComponent: Component {
                    BillingSection {
                        PlansView {
                            width: parent.width
                            controller: BillingLookup.planController()
                        }
                    }
                }
            }
            Loader {
                active: !root.loading && (root.section === 2 || status === Loader.Ready)
                sourceComponent: Component {
                    BillingSection {
                        TransactionsView {
                            width: parent.width
                            controller: BillingLookup.transactionController()
                        }
                    }
                }
            }
            Loader {
                active: !root.loading && (root.section === 3 || status === Loader.Ready)
                sourceComponent: Component {
                    BillingSection {
                        UsageView {
                            width: parent.width
                            controller: BillingLookup.subscriptionController()
                            billing: root.controller
                        }
                    }
                }
            }
        }
    }
}
