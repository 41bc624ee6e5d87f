import QtQuick
import Pivra
import QtQuick.Controls
import Qt5Compat.GraphicalEffects

// One project of the grid: the cover filling the card, a dark gradient at the bottom, the
// status at the top right and, at the bottom, the date, the title, the place and the counts.
// The whole card opens the project.
AbstractButton {
    id: root
    objectName: "projectCard"
    required property int index
    // The project's display texts (ProjectFormat::display).
    required property var project

    readonly property real cornerRadius: Dimens.r(16)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 0
    Accessible.role: Accessible.Button
    Accessible.name: project.cardTitle
    Accessible.description: project.cardStatus + ", " + project.cardDate + ", " + project.cardLocation
    Accessible.onPressAction: root.clicked()
    Keys.onReturnPressed: root.clicked()
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    background: RectangularGlow {
        glowRadius: root.hovered || root.visualFocus ? 10 : 6
        spread: 0.1
        cornerRadius: root.cornerRadius + glowRadius
        color: AppTheme.alpha(AppTheme.black, 0.22)
    }

    contentItem: Item {
        Rectangle {
            id: mask
            anchors.fill: parent
            radius: root.cornerRadius
            visible: false
            layer.enabled: true
        }
        Item {
            id: layers
            anchors.fill: parent
            layer.enabled: true
            layer.effect: OpacityMask { maskSource: mask }

            Rectangle { anchors.fill: parent; color: AppTheme.coverFill }
            CustomImageWidget {
                objectName: "projectCardCover"
                anchors.fill: parent
                url: root.project.coverImage
                fit: Image.PreserveAspectCrop
            }
            // Transparent over the upper 45%, then down to black at 80% opacity.
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.45; color: AppTheme.transparent }
                    GradientStop { position: 1.0; color: AppTheme.alpha(AppTheme.black, 0.8) }
                }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: root.cornerRadius
            color: AppTheme.transparent
            border.width: root.visualFocus ? 2 : 0
            border.color: AppTheme.primary
        }

        StatusChip {
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: Dimens.gap12
            status: root.project.cardStatus
        }

        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 14
            spacing: Dimens.h(6)

            Rectangle {
                width: dateRow.implicitWidth + Dimens.gap16
                height: dateRow.implicitHeight + Dimens.gap8
                radius: height / 2
                color: AppTheme.alpha(AppTheme.black, 0.35)
                Row {
                    id: dateRow
                    anchors.centerIn: parent
                    spacing: Dimens.gap6
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "calendar_today"
                        size: 14
                        color: AppTheme.primary
                    }
                    Label {
                        objectName: "projectCardDate"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.project.cardDate
                        color: AppTheme.white
                        font: AppTextStyle.small
                        textFormat: Text.PlainText
                    }
                }
            }
            Label {
                objectName: "projectCardTitle"
                width: parent.width
                text: root.project.cardTitle
                color: AppTheme.white
                font: AppTextStyle.cardTitle
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            Row {
                width: parent.width
                spacing: Dimens.gap4
                MaterialIcon {
                    id: placeIcon
                    anchors.verticalCenter: parent.verticalCenter
                    name: "location_on"
                    size: 14
                    color: AppTheme.white
                }
                Label {
                    objectName: "projectCardLocation"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - placeIcon.width - Dimens.gap4
                    text: root.project.cardLocation
                    color: AppTheme.alpha(AppTheme.white, 0.9)
                    font: AppTextStyle.small
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
            }
            Row {
                spacing: Dimens.w(12)
                Row {
                    spacing: Dimens.gap4
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "collections"
                        size: 14
                        color: AppTheme.white
                    }
                    Label {
                        objectName: "projectCardGalleries"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.project.galleryCount + " Galleries"
                        color: AppTheme.white
                        font: AppTextStyle.small
                        textFormat: Text.PlainText
                    }
                }
                Row {
                    spacing: Dimens.gap4
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "image"
                        size: 14
                        color: AppTheme.white
                    }
                    Label {
                        objectName: "projectCardPhotos"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.project.photoCount + " Photos"
                        color: AppTheme.white
                        font: AppTextStyle.small
                        textFormat: Text.PlainText
                    }
                }
            }
        }
    }
}
