import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects

// The subscription: its status, plan, end date and the use of each feature, on a diagonal
// green gradient.
Item {
    id: root
    objectName: "subscriptionStatusCard"
    required property dashboardInfo info
    readonly property real pad: Dimens.w(16)

    implicitHeight: content.implicitHeight + 2 * pad

    Rectangle {
        id: shape
        anchors.fill: parent
        radius: Dimens.r(16)
        visible: false
    }
    LinearGradient {
        anchors.fill: parent
        source: shape
        start: Qt.point(0, 0)
        end: Qt.point(width, height)
        gradient: Gradient {
            GradientStop { position: 0.0; color: AppTheme.alpha(AppTheme.primary, 0.8) }
            GradientStop { position: 1.0; color: AppTheme.primary }
        }
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: root.pad
        spacing: Dimens.h(8)

        RowLayout {
            Layout.fillWidth: true
            spacing: Dimens.w(8)
            Label {
                Layout.fillWidth: true
                text: "Subscription"
                font: AppTextStyle.titleMedium
                color: AppTheme.white
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            Chip {
                objectName: "subscriptionBadge"
                style: "filled"
                text: root.info.subscriptionStatus
                color: root.info.subscriptionActive ? AppTheme.greenDark : AppTheme.textMuted
                labelName: "subscriptionStatus"
            }
        }

        Label {
            objectName: "planName"
            Layout.fillWidth: true
            text: root.info.planName
            font: AppTextStyle.titleLarge
            color: AppTheme.white
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        Label {
            objectName: "validUntil"
            Layout.fillWidth: true
            text: root.info.validUntil
            font: AppTextStyle.body2
            color: AppTheme.alpha(AppTheme.white, 0.9)
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        Item { Layout.preferredHeight: Dimens.h(2) }

        Repeater {
            model: [
                { key: "ai", label: "AI Photo Sharing", icon: "auto_awesome", value: root.info.aiPhotoSharingUsage },
                { key: "selection", label: "Photo Selection", icon: "photo_library", value: root.info.photoSelectionUsage },
                { key: "digital", label: "Digital Gallery", icon: "collections", value: root.info.digitalGalleryUsage }
            ]
            delegate: RowLayout {
                required property var modelData
                objectName: "usageRow_" + modelData.key
                Layout.fillWidth: true
                spacing: Dimens.w(8)
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.label + ": " + modelData.value

                MaterialIcon {
                    name: modelData.icon
                    size: Dimens.sp(18)
                    color: AppTheme.white
                }
                Label {
                    Layout.fillWidth: true
                    text: modelData.label
                    font: AppTextStyle.body2
                    color: AppTheme.white
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
                Chip {
                    style: "translucent"
                    text: modelData.value
                    labelName: "usageValue"
                }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
