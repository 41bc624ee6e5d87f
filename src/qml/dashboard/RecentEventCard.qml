import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// One recent project: its cover, title and status, date, place and counts. The whole card
// opens the project.
AbstractButton {
    id: root
    objectName: "recentEventCard"
    required property int index
    required property string title
    required property string statusText
    required property color statusColor
    required property string dateText
    required property string placeText
    required property string galleriesText
    required property string photosText
    required property string coverImage

    readonly property real pad: Dimens.w(16)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: pad
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: statusText + ", " + dateText + ", " + placeText
    Accessible.onPressAction: root.clicked()
    Keys.onReturnPressed: root.clicked()

    background: CardSurface {
        border.color: root.hovered || root.visualFocus ? AppTheme.primary : AppTheme.cardBorder
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    contentItem: Item {
        implicitHeight: Math.max(cover.height, details.implicitHeight)
        ImageWidget {
            id: cover
            objectName: "recentEventCover"
            width: Dimens.r(100)
            height: Dimens.r(100)
            radius: Dimens.r(12)
            url: root.coverImage
        }

        ColumnLayout {
            id: details
            anchors.left: cover.right
            anchors.leftMargin: Dimens.w(16)
            anchors.right: parent.right
            anchors.verticalCenter: cover.verticalCenter
            spacing: Dimens.h(6)

            RowLayout {
                Layout.fillWidth: true
                spacing: Dimens.w(8)
                Label {
                    objectName: "recentEventTitle"
                    Layout.fillWidth: true
                    text: root.title
                    font: AppTextStyle.titleMedium
                    color: AppTheme.black
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
                Chip {
                    objectName: "recentEventStatus"
                    style: "tinted"
                    text: root.statusText
                    color: root.statusColor
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Dimens.w(6)
                MaterialIcon { name: "calendar_today"; size: Dimens.sp(16); color: AppTheme.grey }
                Label {
                    objectName: "recentEventDate"
                    Layout.fillWidth: true
                    text: root.dateText
                    font: AppTextStyle.body2
                    color: AppTheme.textOnSurface
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Dimens.w(6)
                MaterialIcon { name: "location_on"; size: Dimens.sp(16); color: AppTheme.grey }
                Label {
                    objectName: "recentEventPlace"
                    Layout.fillWidth: true
                    text: root.placeText
                    font: AppTextStyle.body2
                    color: AppTheme.textOnSurface
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Dimens.w(6)
                MaterialIcon { name: "collections"; size: Dimens.sp(16); color: AppTheme.primary }
                Label {
                    text: root.galleriesText
                    font: AppTextStyle.caption
                    color: AppTheme.textOnSurface
                    textFormat: Text.PlainText
                }
                Item { Layout.preferredWidth: Dimens.w(12) }
                MaterialIcon { name: "image"; size: Dimens.sp(16); color: AppTheme.primary }
                Label {
                    Layout.fillWidth: true
                    text: root.photosText
                    font: AppTextStyle.caption
                    color: AppTheme.textOnSurface
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
            }
        }
    }
}
