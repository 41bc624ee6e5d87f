import QtQuick
import Pivra
import QtQuick.Controls
import Qt5Compat.GraphicalEffects

// The top of the details page: the title (tap to rename) with the status chip (tap to change),
// the cover image block and the event's main facts.
Item {
    id: root
    objectName: "projectHero"
    required property ManageProjectController controller
    required property var project

    implicitHeight: column.implicitHeight

    RectangularGlow {
        anchors.fill: frame
        glowRadius: 4
        spread: 0.05
        cornerRadius: glowRadius + frame.radius
        color: AppTheme.dividerLight
    }
    // Rounded at the bottom only.
    Rectangle {
        id: frame
        anchors.fill: parent
        radius: Dimens.radiusPill
        color: AppTheme.surface
        Rectangle {
            width: parent.width
            height: parent.radius
            color: parent.color
        }
    }

    Column {
        id: column
        width: parent.width

        Item {
            width: parent.width
            height: titleLine.implicitHeight + Dimens.h(32)
            Row {
                id: titleLine
                anchors.centerIn: parent
                spacing: Dimens.w(12)

                AbstractButton {
                    id: titleButton
                    objectName: "heroTitleButton"
                    anchors.verticalCenter: parent.verticalCenter
                    padding: Dimens.gap4
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: "Edit title: " + root.project.heroTitle
                    Accessible.onPressAction: clicked()
                    Keys.onReturnPressed: clicked()
                    onClicked: root.controller.editTitle()
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    background: Rectangle {
                        radius: Dimens.radiusSmall
                        color: titleButton.hovered || titleButton.visualFocus ? AppTheme.hoverTintLight : AppTheme.transparent
                    }
                    contentItem: Row {
                        spacing: Dimens.gap6
                        Label {
                            id: titleText
                            objectName: "heroTitle"
                            anchors.verticalCenter: parent.verticalCenter
                            // What the line leaves next to the pencil, the chip and the gaps.
                            width: Math.min(implicitWidth,
                                            column.width - chip.implicitWidth - titleLine.spacing
                                            - 2 * titleButton.padding - 24 - Dimens.w(64))
                            text: root.project.heroTitle || ""
                            font: AppTextStyle.titleExtraLarge
                            color: AppTheme.black
                            maximumLineCount: 2
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                        }
                        MaterialIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "edit"
                            size: Dimens.iconMedium
                            color: AppTheme.grey
                        }
                    }
                }
                StatusChip {
                    id: chip
                    objectName: "heroStatusChip"
                    anchors.verticalCenter: parent.verticalCenter
                    status: root.project.statusName
                    tappable: true
                    onClicked: root.controller.openStatusSheet()
                }
            }
        }

        ProjectHeroImage {
            width: parent.width
            controller: root.controller
            coverImage: root.project.coverImage || ""
        }

        ProjectHeroContent {
            width: parent.width
            controller: root.controller
            project: root.project
        }
    }
}
