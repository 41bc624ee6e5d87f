import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects

// The service's figures: "Analytics Overview" with a refresh button, and four figure cards,
// three to a row in a window wider than 1200, two otherwise. A figure not loaded shows "--".
Column {
    id: root
    objectName: "aiAnalytics"
    required property AiDeliveryController controller
    readonly property var figures: controller ? controller.figures : ({})

    spacing: Dimens.gap12

    // One figure: its icon on a gradient of its colour, the value, the label, a bar along the
    // bottom.
    component FigureCard: Item {
        id: card
        property string label
        property string value
        property string iconName
        property color tint
        Layout.fillWidth: true
        implicitHeight: figureColumn.implicitHeight + 2 * Dimens.gap16
        Accessible.role: Accessible.StaticText
        Accessible.name: label + ": " + value

        RectangularGlow {
            anchors.fill: surface
            glowRadius: 4
            spread: 0.05
            cornerRadius: surface.radius + glowRadius
            color: AppTheme.alpha(card.tint, 0.10)
        }
        Rectangle {
            id: surface
            anchors.fill: parent
            radius: Dimens.radiusMedium
            color: AppTheme.surface
            border.width: 1.5
            border.color: AppTheme.alpha(card.tint, 0.2)
            clip: true

            Rectangle {
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 1.5
                x: 1.5
                width: parent.width - 3
                height: 3
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: card.tint }
                    GradientStop { position: 1; color: AppTheme.alpha(card.tint, 0.2) }
                }
            }
        }
        Column {
            id: figureColumn
            x: Dimens.gap16
            y: Dimens.gap16
            width: parent.width - 2 * Dimens.gap16
            spacing: Dimens.gap8
            Rectangle {
                width: 40
                height: 40
                radius: Dimens.radius
                gradient: Gradient {
                    GradientStop { position: 0; color: card.tint }
                    GradientStop { position: 1; color: AppTheme.alpha(card.tint, 0.6) }
                }
                MaterialIcon {
                    anchors.centerIn: parent
                    name: card.iconName
                    size: Dimens.iconLarge
                    color: AppTheme.white
                }
            }
            Label {
                objectName: "figureValue"
                text: card.value
                font: AppTextStyle.statCount
                color: card.tint
                textFormat: Text.PlainText
            }
            Label {
                width: parent.width
                text: card.label
                font: AppTextStyle.body2
                color: AppTheme.textMuted
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
        }
    }

    CardHeading {
        width: parent.width
        text: "Analytics Overview"
        labelName: "aiAnalyticsTitle"
        AppIconButton {
            objectName: "aiRefreshFiguresButton"
            text: "Refresh"
            iconName: "refresh"
            onClicked: root.controller.refreshAiServiceSummary()
        }
    }
    GridLayout {
        objectName: "aiFigureGrid"
        width: parent.width
        columns: Dimens.wideLayout ? 3 : 2
        columnSpacing: Dimens.gap16
        rowSpacing: Dimens.gap16

        FigureCard {
            objectName: "aiFigureRegistrations"
            label: "Selfie Registrations"
            value: root.figures.registrations || "--"
            iconName: "person_add"
            tint: AppTheme.blue
        }
        FigureCard {
            objectName: "aiFigureTotalImages"
            label: "Total Images"
            value: root.figures.totalImages || "--"
            iconName: "photo_library"
            tint: AppTheme.purple
        }
        FigureCard {
            objectName: "aiFigureFaces"
            label: "Faces Detected"
            value: root.figures.faces || "--"
            iconName: "face"
            tint: AppTheme.orange
        }
        FigureCard {
            objectName: "aiFigureQrScans"
            label: "QR Scans"
            value: root.figures.qrScans || "--"
            iconName: "qr_code_scanner"
            tint: AppTheme.teal
        }
    }
}
