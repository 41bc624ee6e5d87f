import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// Below the cover: the event type with the options button, then the date, place and time.
Item {
    id: root
    required property ManageProjectController controller
    required property var project

    implicitHeight: column.implicitHeight + 2 * Dimens.kSizedBoxW16

    component InfoRow: RowLayout {
        id: row
        property string iconName
        property string label
        property string value
        width: parent.width
        spacing: Dimens.gap8
        MaterialIcon { name: row.iconName; size: Dimens.iconMedium; color: AppTheme.primary }
        Label {
            text: row.label + ":"
            color: AppTheme.grey
            font: AppTextStyle.body2
            textFormat: Text.PlainText
        }
        Label {
            Layout.fillWidth: true
            text: row.value
            color: AppTheme.textOnSurface
            font: AppTextStyle.body2
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }

    Column {
        id: column
        x: Dimens.kSizedBoxW16
        y: Dimens.kSizedBoxW16
        width: parent.width - 2 * Dimens.kSizedBoxW16
        spacing: Dimens.h(10)

        RowLayout {
            width: parent.width
            spacing: Dimens.gap8
            MaterialIcon { name: "category"; size: Dimens.icon; color: AppTheme.secondary }
            Label {
                objectName: "heroEventType"
                Layout.fillWidth: true
                text: root.project.heroEventType || ""
                font: AppTextStyle.titleMedium
                color: AppTheme.textOnSurface
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            ProjectHeroActionButtons {
                onOptionsRequested: root.controller.openOptionsSheet()
            }
        }
        InfoRow { objectName: "heroDate"; iconName: "calendar_today"; label: "Date"; value: root.project.heroDate || "" }
        InfoRow { objectName: "heroLocation"; iconName: "location_on"; label: "Location"; value: root.project.heroLocation || "" }
        InfoRow { objectName: "heroTime"; iconName: "schedule"; label: "Time"; value: root.project.heroTime || "" }
    }
}
