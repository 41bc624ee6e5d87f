import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The subscription section: the plan with its status, dates, features and usage; "Cancel
// Subscription" for an active or trial subscription only.
ColumnLayout {
    id: root
    objectName: "subscriptionView"
    required property SubscriptionController controller
    required property BillingController billing

    readonly property bool loading: controller ? controller.isLoading : true
    readonly property bool hasSubscription: controller ? controller.hasSubscription : false
    readonly property var features: controller ? [controller.aiPhotoSharing, controller.photoSelection,
                                                  controller.digitalGallery] : []

    spacing: Dimens.gap16

    // A label, ":" and its value.
    component DetailRow: RowLayout {
        property string label
        property string value
        property color valueColor: AppTheme.textStrong
        Layout.fillWidth: true
        spacing: Dimens.gap8
        Label {
            Layout.preferredWidth: Math.max(120, Dimens.w(140))
            text: parent.label + ":"
            font: AppTextStyle.body2
            color: AppTheme.textMuted
            textFormat: Text.PlainText
        }
        Label {
            Layout.fillWidth: true
            text: parent.value
            font: AppTextStyle.subtitle2
            color: parent.valueColor
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }
    component SectionHeading: Label {
        Layout.topMargin: Dimens.gap4
        font: AppTextStyle.titleMedium
        color: AppTheme.textStrong
        textFormat: Text.PlainText
        Accessible.role: Accessible.Heading
    }

    LoadingWidget {
        objectName: "subscriptionLoading"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: Dimens.gap24
        visible: root.loading
    }

    BillingEmptyState {
        objectName: "noSubscription"
        Layout.fillWidth: true
        visible: !root.loading && !root.hasSubscription
        emptyIcon: "subscriptions"
        title: "No Active Subscription"
        message: "You don't have an active subscription. Choose a plan to get started."
        actionText: "View Available Plans"
        actionIcon: "list"
        onActionClicked: if (root.billing) root.billing.onNavItemSelected(1)
    }

    PageTitle {
        visible: !root.loading && root.hasSubscription
        text: "Subscription Details"
    }

    AppCard {
        objectName: "subscriptionCard"
        Layout.fillWidth: true
        visible: !root.loading && root.hasSubscription

        RowLayout {
            width: parent.width
            Label {
                objectName: "subscriptionPlanName"
                Layout.fillWidth: true
                text: root.controller ? root.controller.planName : ""
                font: AppTextStyle.titleLarge
                color: AppTheme.textStrong
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            Chip {
                objectName: "subscriptionStatusChip"
                labelName: "subscriptionStatusText"
                text: root.controller ? root.controller.statusText : ""
                color: BillingColors.subscriptionStatus(root.controller ? root.controller.statusKey : "")
                style: "tinted"
            }
        }
        ColumnLayout {
            width: parent.width
            spacing: Dimens.gap8
            DetailRow { label: "Business"; value: root.controller ? root.controller.businessName : "" }
            DetailRow { label: "Start Date"; value: root.controller ? root.controller.startDate : "" }
            DetailRow { label: "End Date"; value: root.controller ? root.controller.endDate : "" }
        }
        Divider { width: parent.width; color: AppTheme.dividerLight }
        ColumnLayout {
            width: parent.width
            spacing: Dimens.gap8
            SectionHeading { text: "Plan Features" }
            Repeater {
                model: root.features
                delegate: DetailRow {
                    required property featureUsage modelData
                    label: modelData.title
                    value: modelData.limitText
                    valueColor: modelData.unlimited ? AppTheme.green : AppTheme.black
                }
            }
            DetailRow {
                label: "Logo Watermark"
                value: root.controller && root.controller.hasLogoWatermark ? "Included" : "Not Included"
                valueColor: AppTheme.green
            }
            DetailRow {
                label: "Unlimited Photos"
                value: root.controller && root.controller.hasUnlimitedPhotos ? "Included" : "Not Included"
                valueColor: AppTheme.green
            }
        }
        Divider { width: parent.width; color: AppTheme.dividerLight }
        ColumnLayout {
            width: parent.width
            spacing: Dimens.gap12
            SectionHeading { text: "Feature Usage" }
            Repeater {
                model: root.features
                delegate: FeatureUsageProgress {
                    required property featureUsage modelData
                    usage: modelData
                }
            }
        }
    }

    AppButton {
        objectName: "cancelSubscriptionButton"
        visible: !root.loading && root.hasSubscription && root.controller.canCancel
        text: "Cancel Subscription"
        iconName: "cancel"
        color: AppTheme.red
        onClicked: root.controller.cancelSubscription()
    }
}
