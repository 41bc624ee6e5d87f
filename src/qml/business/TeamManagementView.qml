import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The team: its members, the invitations sent, the form for a new one, and a refresh that reads
// both lists from the service again.
Item {
    id: root
    objectName: "teamManagementView"
    required property TeamManagementController controller

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 2 * Dimens.gap24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: Dimens.gap24
            y: Dimens.gap24
            width: parent.width - 2 * Dimens.gap24
            spacing: Dimens.gap16

            PageTitle { text: "Team Management" }

            AppCard {
                Layout.fillWidth: true
                heading: "Team Members"
                iconName: "people"
                headingName: "teamMembersTitle"
                LoadingWidget {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: root.controller.membersLoading
                }
                MemberList {
                    width: parent.width
                    visible: !root.controller.membersLoading
                    controller: root.controller
                }
            }

            AppCard {
                Layout.fillWidth: true
                heading: "Pending Invitations"
                iconName: "mail"
                headingName: "pendingInvitationsTitle"
                LoadingWidget {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: root.controller.invitationsLoading
                }
                PendingInvitationsList {
                    width: parent.width
                    visible: !root.controller.invitationsLoading
                    controller: root.controller
                }
            }

            AppCard {
                Layout.fillWidth: true
                heading: "Invite Team Member"
                iconName: "person_add"
                headingName: "inviteMemberTitle"
                InviteMemberForm {
                    width: parent.width
                    controller: root.controller
                }
            }

            AppButton {
                objectName: "refreshTeamData"
                Layout.alignment: Qt.AlignHCenter
                text: "Refresh Team Data"
                iconName: "refresh"
                enabled: !root.controller.membersLoading && !root.controller.invitationsLoading
                onClicked: root.controller.refreshTeamData()
            }
        }
    }

    RoleChangeDialog { controller: root.controller }
}
