import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// Four counters in one row, each card four parts wide for three high.
Item {
    id: root
    objectName: "homeStatsCards"
    required property dashboardInfo info

    readonly property real spacing: Dimens.w(16)
    readonly property real cardWidth: Math.max(0, (width - 3 * spacing) / 4)
    readonly property real cardHeight: cardWidth * 3 / 4

    implicitHeight: cardHeight

    readonly property var cards: [
        { key: "total", title: "Total Projects", count: info.totalProjects, subtitle: "All your projects", accent: AppTheme.deepPurple, icon: "event" },
        { key: "upcoming", title: "Upcoming", count: info.upcomingProjects, subtitle: "Scheduled projects", accent: AppTheme.blueLight, icon: "upcoming" },
        { key: "completed", title: "Completed", count: info.completedProjects, subtitle: "Finished projects", accent: AppTheme.greenLight, icon: "task_alt" },
        { key: "images", title: "Images", count: info.totalImages, subtitle: "Total images", accent: AppTheme.amberLight, icon: "image" }
    ]

    Row {
        spacing: root.spacing
        Repeater {
            model: root.cards
            delegate: CardSurface {
                id: card
                required property var modelData
                objectName: "statCard_" + modelData.key
                width: root.cardWidth
                height: root.cardHeight
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.title + ": " + modelData.count

                readonly property real pad: Dimens.w(16)

                RowLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: card.pad
                    spacing: Dimens.w(8)
                    Label {
                        Layout.fillWidth: true
                        text: card.modelData.title
                        font: AppTextStyle.titleSmall
                        color: AppTheme.black
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }
                    IconBadge {
                        size: Dimens.r(40)
                        cornerRadius: Dimens.r(10)
                        // 0x1A of 0xFF, as the cards were drawn.
                        tintOpacity: 26 / 255
                        iconName: card.modelData.icon
                        iconSize: Dimens.r(22)
                        color: card.modelData.accent
                    }
                }

                Column {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: card.pad
                    spacing: Dimens.h(2)
                    Label {
                        objectName: "statCount"
                        width: parent.width
                        text: card.modelData.count
                        font: AppTextStyle.statCount
                        color: AppTheme.black
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }
                    Label {
                        width: parent.width
                        text: card.modelData.subtitle
                        font: AppTextStyle.caption
                        color: AppTheme.grey
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }
                }
            }
        }
    }
}
