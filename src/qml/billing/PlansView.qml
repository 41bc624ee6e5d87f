import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The plans on offer as cards: three columns in a window wider than 1200, two wider than 800,
// else one.
ColumnLayout {
    id: root
    objectName: "plansView"
    required property PlanController controller

    readonly property bool loading: controller ? controller.isLoading : true
    readonly property int planCount: controller ? controller.plans.count : 0
    readonly property int columns: Dimens.windowWidth > 1200 ? 3 : Dimens.windowWidth > 800 ? 2 : 1

    spacing: 0

    LoadingWidget {
        objectName: "plansLoading"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: Dimens.gap24
        visible: root.loading
    }

    ColumnLayout {
        Layout.fillWidth: true
        visible: !root.loading
        spacing: 0
        PageTitle { text: "Subscription Plans" }
        Label {
            Layout.topMargin: -Dimens.gap12
            Layout.bottomMargin: Dimens.gap16
            text: "Choose the plan that best suits your needs."
            font: AppTextStyle.body2
            color: AppTheme.textMuted
            textFormat: Text.PlainText
        }

        BillingEmptyState {
            objectName: "noPlans"
            Layout.fillWidth: true
            visible: root.planCount === 0
            emptyIcon: "subscriptions"
            title: "No Plans Available"
            message: "No subscription plans are currently available. Please try again later."
        }

        Grid {
            id: grid
            objectName: "planGrid"
            Layout.fillWidth: true
            visible: root.planCount > 0
            columns: root.columns
            spacing: Dimens.gap16
            readonly property real cellWidth: (width - (columns - 1) * spacing) / columns

            Repeater {
                model: root.controller ? root.controller.plans : null
                delegate: PlanCard {
                    width: grid.cellWidth
                    // Each cell is 0.6 as wide as it is high.
                    height: grid.cellWidth / 0.6
                    onSelectRequested: (planId) => root.controller.selectPlan(planId)
                }
            }
        }
    }
}
