import QtQuick
import Pivra
import QtQuick.Controls

// The summary section: what AI delivery does, that it is active, and the figures.
AppCard {
    id: root
    objectName: "aiDeliverySummary"
    required property AiDeliveryController controller

    heading: "AI Delivery Summary"
    headingFont: AppTextStyle.titleLarge
    headingName: "aiSummaryTitle"
    elevation: 1
    spacing: Dimens.gap16

    Rectangle {
        objectName: "aiOverview"
        width: parent.width
        implicitHeight: overview.implicitHeight + 2 * Dimens.gap16
        radius: Dimens.radiusMedium
        color: AppTheme.indigoFill
        border.width: 1
        border.color: AppTheme.indigoBorder

        Column {
            id: overview
            x: Dimens.gap16
            y: Dimens.gap16
            width: parent.width - 2 * Dimens.gap16
            spacing: Dimens.gap8

            CardHeading {
                width: parent.width
                text: "AI Delivery Overview"
                color: AppTheme.indigoInk
                iconName: "smart_toy"
                iconColor: AppTheme.indigo
            }
            Label {
                width: parent.width
                text: "AI Delivery uses face recognition to automatically deliver photos to your clients. Generate a QR code, have clients scan it, register their selfie, and they'll receive their photos via WhatsApp."
                font: AppTextStyle.body2
                color: AppTheme.textOnSurface
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
            Row {
                width: parent.width
                spacing: Dimens.gap6
                MaterialIcon {
                    id: activeIcon
                    anchors.verticalCenter: parent.verticalCenter
                    name: "check_circle"
                    size: Dimens.iconSmall
                    color: AppTheme.green
                }
                Label {
                    width: parent.width - activeIcon.width - Dimens.gap6
                    anchors.verticalCenter: parent.verticalCenter
                    text: "AI Delivery is active for this gallery. Images will be delivered automatically when faces match."
                    font: AppTextStyle.captionSemiBold
                    color: AppTheme.green
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                }
            }
        }
    }

    AiAnalyticsCard {
        width: parent.width
        controller: root.controller
    }
}
