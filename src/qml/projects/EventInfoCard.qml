import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// "Event Information": the counts the service sent, then type, status, business and the last
// update.
ProjectInfoCard {
    id: root
    objectName: "eventInfoCard"
    required property var project
    heading: "Event Information"
    iconName: "info"
    tint: "#7B1FA2"

    component Counter: RowLayout {
        id: counter
        property string iconName
        property color tint
        property string value
        property string caption
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: 10
        Rectangle {
            width: 40
            height: 40
            radius: 20
            color: Qt.rgba(counter.tint.r, counter.tint.g, counter.tint.b, 0.15)
            MaterialIcon { anchors.centerIn: parent; name: counter.iconName; size: 20; color: counter.tint }
        }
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
        height: counters.implicitHeight + 24
        radius: 12
        color: "#F5F5F5"
        RowLayout {
            id: counters
            anchors.fill: parent
            anchors.margins: 12
            Counter { objectName: "infoGalleries"; iconName: "collections"; tint: "#FFA000"; value: String(root.project.galleryCount || 0); caption: "Galleries" }
            Counter { objectName: "infoPhotos"; iconName: "image"; tint: "#009688"; value: String(root.project.photoCount || 0); caption: "Photos" }
        }
    }
    Row {
        width: parent.width
        spacing: Dimens.w(16)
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
