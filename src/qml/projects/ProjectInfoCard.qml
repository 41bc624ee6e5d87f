import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// A card of the details page: an icon and a bold heading, a divider, then its content.
ProjectPanel {
    id: root
    property string heading
    property string iconName
    property color tint: AppTheme.primary
    // Optional, at the right of the heading.
    property Component action
    default property alias cardContent: contentColumn.data

    Column {
        width: parent.width
        spacing: Dimens.h(12)

        RowLayout {
            width: parent.width
            spacing: 8
            MaterialIcon { name: root.iconName; size: 22; color: root.tint }
            Label {
                Layout.fillWidth: true
                text: root.heading
                font: AppTextStyle.titleMedium
                color: AppTheme.black
                elide: Text.ElideRight
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
            }
            Loader { sourceComponent: root.action }
        }
        Rectangle { width: parent.width; height: 1; color: Qt.rgba(0, 0, 0, 0.08) }
        Column {
            id: contentColumn
            width: parent.width
            spacing: Dimens.h(12)
        }
    }
}
