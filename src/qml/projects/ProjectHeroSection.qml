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
        cornerRadius: glowRadius + 20
        color: Qt.rgba(0, 0, 0, 0.08)
    }
    // Rounded at the bottom only.
    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 20
        color: AppTheme.surface
        Rectangle {
            width: parent.width
            height: 20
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
                    padding: 4
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: "Edit title: " + root.project.heroTitle
                    Accessible.onPressAction: clicked()
                    Keys.onReturnPressed: clicked()
                    onClicked: root.controller.editTitle()
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    background: Rectangle {
                        radius: 6
                        color: titleButton.hovered || titleButton.visualFocus ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
                    }
                    contentItem: Row {
                        spacing: 6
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
                            size: 18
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
