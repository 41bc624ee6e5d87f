import QtQuick
import Pivra

// "Date & Time" and "Location", side by side.
Row {
    id: root
    objectName: "projectDetailsCards"
    required property var project
    spacing: Dimens.kSizedBoxW16
    readonly property real cardWidth: (width - spacing) / 2
    readonly property real cardHeight: Math.max(dateCard.implicitHeight, locationCard.implicitHeight)

    AppCard {
        id: dateCard
        width: root.cardWidth
        height: root.cardHeight
        elevation: 2
        heading: "Date & Time"
        iconName: "schedule"
        iconColor: AppTheme.blue
        ProjectInfoItem { objectName: "detailsEventDate"; label: "Event Date"; value: root.project.eventDate || "" }
        ProjectInfoItem { objectName: "detailsDuration"; label: "Duration"; value: root.project.duration || "" }
        ProjectInfoItem { objectName: "detailsCreated"; label: "Created"; value: root.project.created || "" }
    }
    AppCard {
        id: locationCard
        width: root.cardWidth
        height: root.cardHeight
        elevation: 2
        heading: "Location"
        iconName: "place"
        iconColor: AppTheme.orange
        ProjectInfoItem { objectName: "detailsVenue"; label: "Venue"; value: root.project.venue || "" }
        ProjectInfoItem { objectName: "detailsCity"; label: "City"; value: root.project.city || "" }
        ProjectInfoItem { objectName: "detailsAddress"; label: "Address"; value: root.project.address || "" }
    }
}
