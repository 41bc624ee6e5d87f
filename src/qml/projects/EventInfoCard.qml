import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// "Event Information": the counts the service sent, then type, status, business and the last
// update.
AppCard {
    id: root
    objectName: "eventInfoCard"
    required property var project
    elevation: 2
    heading: "Event Information"
    iconName: "info"
    iconColor: AppTheme.purple

    component Counter: RowLayout {
        id: counter
        property string iconName
        property color tint
        property string value
        property string caption
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: Dimens.gap10
        IconBadge { iconName: counter.iconName; color: counter.tint; tintOpacity: 0.15 }
        Column {
            Layout.fillWidth: true
            Label {
                objectName: counter.objectName + "Value"
                text: counter.value
                font: AppTextStyle.titleLarge
                color: AppTheme.black
                textFormat: Text.PlainText
            }
            Label {
                text: counter.caption
                font: AppTextStyle.caption
                color: AppTheme.grey
                textFormat: Text.PlainText
            }
        }
    }

    Rectangle {
        width: parent.width
        height: counters.implicitHeight + 2 * Dimens.gap12
        radius: Dimens.radiusMedium
        color: AppTheme.panelFill
        RowLayout {
            id: counters
            anchors.fill: parent
            anchors.margins: Dimens.gap12
            Counter { objectName: "infoGalleries"; iconName: "collections"; tint: AppTheme.amber; value: String(root.project.galleryCount || 0); caption: "Galleries" }
            Counter { objectName: "infoPhotos"; iconName: "image"; tint: AppTheme.teal; value: String(root.project.photoCount || 0); caption: "Photos" }
        }
    }
    Row {
        width: parent.width
        spacing: Dimens.kSizedBoxW16
        readonly property real half: (width - spacing) / 2
        Column {
            width: parent.half
            spacing: Dimens.h(12)
            ProjectInfoItem { objectName: "infoEventType"; label: "Event Type"; value: root.project.eventTypeName || "" }
            ProjectInfoItem { objectName: "infoStatus"; label: "Status"; value: root.project.statusText || "" }
        }
        Column {
            width: parent.half
            spacing: Dimens.h(12)
            ProjectInfoItem { objectName: "infoBusiness"; label: "Business"; value: root.project.businessName || "" }
            ProjectInfoItem { objectName: "infoUpdated"; label: "Updated"; value: root.project.updated || "" }
        }
    }
}
