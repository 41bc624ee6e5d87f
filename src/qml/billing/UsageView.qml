import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The usage section: a bar per feature with its percentage (not capped: 12 of 10 reads 120%),
// then the table of used, limit and available counts.
ColumnLayout {
    id: root
    objectName: "usageView"
    required property SubscriptionController controller
    required property BillingController billing

    readonly property bool loading: controller ? controller.isLoading : true
    readonly property bool hasSubscription: controller ? controller.hasSubscription : false
    readonly property var features: controller ? [controller.aiPhotoSharing, controller.photoSelection,
                                                  controller.digitalGallery] : []

    spacing: Dimens.gap16

    LoadingWidget {
        objectName: "usageLoading"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: Dimens.gap24
        visible: root.loading
    }

    BillingEmptyState {
        objectName: "noUsage"
        Layout.fillWidth: true
        visible: !root.loading && !root.hasSubscription
        emptyIcon: "analytics"
        title: "No Active Subscription"
        message: "You need an active subscription to see usage analytics."
        actionText: "View Available Plans"
        actionIcon: "list"
        onActionClicked: if (root.billing) root.billing.onNavItemSelected(1)
    }

    ColumnLayout {
        Layout.fillWidth: true
        visible: !root.loading && root.hasSubscription
        spacing: 0
        PageTitle { text: "Feature Usage" }
        Label {
            Layout.topMargin: -Dimens.gap12
            Layout.bottomMargin: Dimens.gap16
            text: "Monitor your subscription feature usage."
            font: AppTextStyle.body2
            color: AppTheme.textMuted
            textFormat: Text.PlainText
        }
        AppCard {
            objectName: "usageCard"
            Layout.fillWidth: true
            heading: "Current Usage Overview"
            iconName: "analytics"
            divider: false

            Repeater {
                model: root.features
                delegate: ColumnLayout {
                    id: bar
                    required property featureUsage modelData
                    required property int index
                    readonly property color levelColor: BillingColors.usageLevel(modelData.level)
                    width: parent.width
                    spacing: Dimens.gap6
                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            Layout.fillWidth: true
                            text: ["AI Photo Sharing", "Photo Selection", "Digital Galleries"][bar.index]
                            font: AppTextStyle.subtitle2
                            color: AppTheme.textStrong
                            textFormat: Text.PlainText
                        }
                        Label {
                            objectName: "usageOverviewFigure"
                            text: bar.modelData.usageText
                            font: AppTextStyle.smallBold
                            color: bar.levelColor
                            textFormat: Text.PlainText
                        }
                    }
                    ProgressTrack {
                        objectName: "usageOverviewBar"
                        Layout.fillWidth: true
                        thickness: 20
                        value: bar.modelData.barFraction
                        color: bar.levelColor
                        label: bar.modelData.percentageText
                        // White only where the filled part runs under the centred label.
                        labelColor: bar.modelData.barFraction > 0.55 ? AppTheme.white : AppTheme.textStrong
                        accessibleName: bar.modelData.title
                    }
                }
            }
            Divider { width: parent.width; color: AppTheme.dividerLight }
            Label {
                text: "Detailed Feature Usage"
                font: AppTextStyle.titleMedium
                color: AppTheme.textStrong
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
            }
            DataTable {
                objectName: "usageTable"
                width: parent.width
                accessibleName: "Detailed Feature Usage"
                columns: [
                    { title: "Feature", role: "feature", width: 2, align: "left" },
                    { title: "Used", role: "used", align: "center" },
                    { title: "Limit", role: "limit", align: "center" },
                    { title: "Available", role: "available", align: "center" }
                ]
                model: {
                    const rows = root.features.map(f => ({ feature: f.title, used: String(f.used),
                                                           limit: f.limitText, available: f.availableText }))
                    const c = root.controller
                    rows.push({ feature: "Logo Watermark", used: c && c.hasLogoWatermark ? "Available" : "N/A",
                                limit: "", available: "" })
                    rows.push({ feature: "Unlimited Photos", used: c && c.hasUnlimitedPhotos ? "Available" : "N/A",
                                limit: "", available: "" })
                    return rows
                }
            }
        }
    }
}
