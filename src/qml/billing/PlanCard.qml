import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects

// One plan on offer. Tapping anywhere highlights it (nothing is sent); the current plan carries
// the "CURRENT" badge and a "Current Plan" button, a plan named like "pro" the "POPULAR" one.
AbstractButton {
    id: root
    required property string planId
    required property string name
    required property string priceText
    required property string periodText
    required property string targetAudience
    required property bool popular
    required property bool current
    required property bool selected
    required property var features // the plan's planFeature rows
    signal selectRequested(string planId)

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 0
    Accessible.role: Accessible.Button
    Accessible.name: name + ", " + priceText + " " + periodText + (current ? ", current plan" : "")
                     + (selected ? ", selected" : "")
    Accessible.onPressAction: clicked()
    onClicked: selectRequested(planId)

    background: Item {
        RectangularGlow {
            anchors.fill: surface
            visible: root.selected
            glowRadius: 10
            spread: 0.05
            cornerRadius: surface.radius + glowRadius
            color: AppTheme.alpha(AppTheme.primary, 0.25)
        }
        CardSurface {
            id: surface
            anchors.fill: parent
            radius: Dimens.r(16)
            // Opaque, so the glow behind stays outside the card.
            color: root.selected ? Qt.tint(AppTheme.surface, AppTheme.alpha(AppTheme.primary, 0.06))
                                 : AppTheme.surface
            border.width: root.selected ? 2 : 1
            border.color: root.selected ? AppTheme.primary
                        : root.activeFocus || root.hovered ? AppTheme.outlineStrong : AppTheme.outline
        }
    }

    contentItem: Item {
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: Dimens.gap20
            spacing: Dimens.gap12

            RowLayout {
                Layout.fillWidth: true
                Layout.rightMargin: badges.width
                spacing: Dimens.gap8
                Label {
                    objectName: "planName"
                    Layout.fillWidth: true
                    text: root.name
                    font: AppTextStyle.titleLarge
                    color: AppTheme.textStrong
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
                Rectangle {
                    objectName: "planSelectedMark"
                    visible: root.selected
                    Layout.preferredWidth: 22
                    Layout.preferredHeight: 22
                    radius: height / 2
                    color: AppTheme.primary
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: "check"
                        color: AppTheme.white
                        size: 16
                    }
                }
            }
            RowLayout {
                spacing: Dimens.gap4
                Label {
                    objectName: "planPrice"
                    text: root.priceText
                    font: AppTextStyle.headline5
                    color: AppTheme.textStrong
                    textFormat: Text.PlainText
                }
                Label {
                    Layout.alignment: Qt.AlignBottom
                    bottomPadding: Dimens.gap2
                    text: root.periodText
                    font: AppTextStyle.body2
                    color: AppTheme.textMuted
                    textFormat: Text.PlainText
                }
            }
            Label {
                Layout.fillWidth: true
                visible: root.targetAudience.length > 0
                text: root.targetAudience
                font.italic: true
                font.pixelSize: AppTextStyle.body2.pixelSize
                color: AppTheme.textMuted
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
            Divider { color: AppTheme.dividerLight }
            Repeater {
                model: root.features
                delegate: PlanFeatureItem {
                    required property planFeature modelData
                    name: modelData.name
                    value: modelData.value
                    included: modelData.included
                }
            }
            Item { Layout.fillHeight: true }
            Button {
                objectName: "currentPlanButton"
                Layout.fillWidth: true
                visible: root.current
                text: "Current Plan"
                highlighted: root.selected
                Material.background: root.selected ? AppTheme.primary : AppTheme.outline
                Material.foreground: root.selected ? AppTheme.white : AppTheme.black
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: root.selectRequested(root.planId)
            }
        }

        Row {
            id: badges
            anchors.top: parent.top
            anchors.right: parent.right
            spacing: Dimens.gap4
            PlanBadge {
                objectName: "popularBadge"
                visible: root.popular
                text: "POPULAR"
                color: AppTheme.orange
            }
            PlanBadge {
                objectName: "currentBadge"
                visible: root.current
                text: "CURRENT"
                color: AppTheme.green
            }
        }
    }
}
