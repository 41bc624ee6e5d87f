import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// Three facts side by side: the date, the place and the business.
RowLayout {
    id: root
    objectName: "projectStats"
    required property var project
    spacing: Dimens.w(8)

    component StatItem: ColumnLayout {
        id: item
        property string iconName
        property color tint
        property string label
        property string value
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: Dimens.gap6
        IconBadge {
            Layout.alignment: Qt.AlignHCenter
            size: 44
            iconSize: Dimens.iconLarge
            iconName: item.iconName
            color: item.tint
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: item.label
            color: AppTheme.grey
            font: AppTextStyle.smallBold
            textFormat: Text.PlainText
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: item.value
            color: AppTheme.textOnSurface
            font: AppTextStyle.body2
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }

    StatItem { objectName: "statsDate"; iconName: "calendar_today"; tint: AppTheme.blue; label: "Date"; value: root.project.statsDate || "" }
    StatItem { objectName: "statsLocation"; iconName: "location_on"; tint: AppTheme.orange; label: "Location"; value: root.project.statsLocation || "" }
    StatItem { objectName: "statsBusiness"; iconName: "business"; tint: AppTheme.purple; label: "Business"; value: root.project.businessName || "" }
}
