import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// One feature's usage in the subscription details: the title, "used / limit" (or "Unlimited"),
// and a bar below, green below 70 %, orange from 70 and red from 90; a quarter of a green bar
// when the feature has no limit.
ColumnLayout {
    id: root
    property featureUsage usage

    spacing: Dimens.gap6
    Layout.fillWidth: true

    RowLayout {
        Layout.fillWidth: true
        Label {
            Layout.fillWidth: true
            text: root.usage.title
            font: AppTextStyle.subtitle2
            color: AppTheme.textStrong
            textFormat: Text.PlainText
        }
        Label {
            objectName: "usageFigure"
            text: root.usage.usedText
            font: AppTextStyle.smallSemiBold
            color: root.usage.unlimited ? AppTheme.green : AppTheme.textStrong
            textFormat: Text.PlainText
        }
    }
    ProgressTrack {
        objectName: "usageBar"
        Layout.fillWidth: true
        thickness: 8
        value: root.usage.barFraction
        color: BillingColors.usageLevel(root.usage.level)
        accessibleName: root.usage.title
    }
}
