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
        spacing: 6
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 44
            height: 44
            radius: 22
            color: Qt.rgba(item.tint.r, item.tint.g, item.tint.b, 0.12)
            MaterialIcon { anchors.centerIn: parent; name: item.iconName; size: 22; color: item.tint }
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: item.label
            color: AppTheme.grey
            font.pixelSize: Math.max(11, Dimens.sp(12))
            font.weight: Font.Bold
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

    StatItem { objectName: "statsDate"; iconName: "calendar_today"; tint: "#1976D2"; label: "Date"; value: root.project.statsDate || "" }
    StatItem { objectName: "statsLocation"; iconName: "location_on"; tint: "#F57C00"; label: "Location"; value: root.project.statsLocation || "" }
    StatItem { objectName: "statsBusiness"; iconName: "business"; tint: "#7B1FA2"; label: "Business"; value: root.project.businessName || "" }
}
