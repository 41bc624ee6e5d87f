import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The first home section: the business and its subscription side by side, the four counters,
// the recent projects and the way to the full project list.
Item {
    id: root
    objectName: "homeDashboard"
    required property HomeController controller

    // The controller goes with the route a moment before this section does.
    property dashboardInfo emptyInfo
    readonly property dashboardInfo info: controller ? controller.dashboard : emptyInfo

    implicitHeight: column.implicitHeight + Dimens.h(16) * 2

    ColumnLayout {
        id: column
        y: Dimens.h(16)
        width: Math.min(root.width - 2 * Dimens.w(16), Dimens.w(1200))
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Dimens.h(20)

        RowLayout {
            id: topRow
            Layout.fillWidth: true
            spacing: Dimens.w(16)
            // From the column, whose width never depends on what it holds.
            readonly property real share: (column.width - spacing) / 5
            readonly property real cardHeight: Math.max(business.implicitHeight, subscription.implicitHeight)

            BusinessInfoCard {
                id: business
                Layout.preferredWidth: topRow.share * 3
                Layout.preferredHeight: topRow.cardHeight
                info: root.info
            }
            SubscriptionStatusCard {
                id: subscription
                Layout.preferredWidth: topRow.share * 2
                Layout.preferredHeight: topRow.cardHeight
                info: root.info
            }
        }

        HomeStatsCards {
            Layout.fillWidth: true
            info: root.info
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Dimens.h(12)
            Label {
                text: "Recent Project"
                font: AppTextStyle.titleLarge
                color: AppTheme.black
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
            }
            RecentEventsList {
                Layout.fillWidth: true
                controller: root.controller
            }
        }

        AbstractButton {
            id: viewAll
            objectName: "viewAllProjectsButton"
            Layout.alignment: Qt.AlignHCenter
            text: "View all projects"
            hoverEnabled: true
            padding: Dimens.h(6)
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: viewAll.clicked()
            onClicked: if (root.controller) root.controller.goToProjects()
            contentItem: Label {
                text: viewAll.text
                font.pixelSize: AppTextStyle.titleMediumBold.pixelSize
                font.weight: AppTextStyle.titleMediumBold.weight
                font.underline: viewAll.hovered || viewAll.visualFocus
                color: AppTheme.textDark
                textFormat: Text.PlainText
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }
}
