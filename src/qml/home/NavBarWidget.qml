import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The home screen's navigation rail: the logo, then the six destinations with their labels.
// The selected destination follows the controller; business and billing open their own
// screens, so the previously chosen section stays highlighted while they show.
Rectangle {
    id: root
    objectName: "navBar"
    required property HomeController controller

    implicitWidth: Math.max(50, Dimens.w(88))
    color: AppTheme.surface

    readonly property int selectedIndex: controller ? controller.selectedItem : -1

    // Label, icon, icon when selected; in the rail's order.
    readonly property var destinations: [
        { key: "home", label: "Home", icon: "home", selectedIcon: "home_filled" },
        { key: "projects", label: "Projects", icon: "event_note", selectedIcon: "event" },
        { key: "business", label: "Business", icon: "business_center", selectedIcon: "business_center" },
        { key: "billing", label: "Billing", icon: "account_balance_wallet", selectedIcon: "account_balance_wallet" },
        { key: "profile", label: "Profile", icon: "person_outline", selectedIcon: "person" },
        { key: "settings", label: "Settings", icon: "settings", selectedIcon: "settings" }
    ]

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: Dimens.h(12)
        spacing: Dimens.h(4)

        // The logo, as a button that does nothing.
        ToolButton {
            objectName: "navBarLogo"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 45 + 12
            Layout.preferredHeight: 45 + 12
            Accessible.role: Accessible.Button
            Accessible.name: "Pivra Studio"
            Accessible.onPressAction: {}
            contentItem: Image {
                source: "qrc:/Pivra/assets/images/logo_square.svg"
                sourceSize.width: 90
                sourceSize.height: 90
                fillMode: Image.PreserveAspectFit
            }
        }
        Item { Layout.preferredHeight: Dimens.h(8) }

        Repeater {
            model: root.destinations
            delegate: PageTabButton {
                id: destination
                required property var modelData
                required property int index
                readonly property bool selected: root.selectedIndex === index

                objectName: "navItem_" + modelData.key
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(52, Dimens.h(64))
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label
                Accessible.selected: selected
                Accessible.onPressAction: clicked()
                onClicked: if (root.controller) root.controller.onNavigationUpdate(index)
                Keys.onReturnPressed: clicked()

                background: null
                contentItem: Item {
                    Rectangle {
                        id: pill
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: Math.max(2, Dimens.h(4))
                        width: Math.min(parent.width - 16, 56)
                        height: Math.max(26, Dimens.h(32))
                        radius: height / 2
                        color: destination.selected ? AppTheme.alpha(AppTheme.primary, 0.18)
                             : destination.hovered || destination.activeFocus ? AppTheme.alpha(AppTheme.black, 0.06) : AppTheme.transparent
                        MaterialIcon {
                            anchors.centerIn: parent
                            name: destination.selected ? destination.modelData.selectedIcon : destination.modelData.icon
                            color: destination.selected ? AppTheme.primary : AppTheme.grey
                            size: Math.max(20, Dimens.sp(24))
                        }
                    }
                    Label {
                        anchors.top: pill.bottom
                        anchors.topMargin: 4
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: destination.modelData.label
                        font: destination.selected ? AppTextStyle.smallSemiBold : AppTextStyle.small
                        color: destination.selected ? AppTheme.black : AppTheme.textOnSurface
                        textFormat: Text.PlainText
                    }
                }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
