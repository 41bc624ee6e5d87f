import QtQuick
import Pivra

// "Date & Time" and "Location", side by side.
Row {
    id: root
    objectName: "projectDetailsCards"
    required property var project
    spacing: Dimens.w(16)
    readonly property real cardWidth: (width - spacing) / 2

    ProjectInfoCard {
        id: dateCard
        width: root.cardWidth
        height: Math.max(dateCard.implicitHeight, locationCard.implicitHeight)
        heading: "Date & Time"
        iconName: "schedule"
        tint: "#1976D2"
        ProjectInfoItem { objectName: "detailsEventDate"; label: "Event Date"; value: root.project.eventDate || "" }
        ProjectInfoItem { objectName: "detailsDuration"; label: "Duration"; value: root.project.duration || "" }
        ProjectInfoItem { objectName: "detailsCreated"; label: "Created"; value: root.project.created || "" }
    }
    ProjectInfoCard {
        id: locationCard
        width: root.cardWidth
        height: Math.max(dateCard.implicitHeight, locationCard.implicitHeight)
        heading: "Location"
        iconName: "place"
        tint: "#F57C00"
        ProjectInfoItem { objectName: "detailsVenue"; label: "Venue"; value: root.project.venue || "" }
        ProjectInfoItem { objectName: "detailsCity"; label: "City"; value: root.project.city || "" }
        ProjectInfoItem { objectName: "detailsAddress"; label: "Address"; value: root.project.address || "" }
    }
}
