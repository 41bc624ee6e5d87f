import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// Every invitation the business has sent, with its status; a pending one that has not expired
// can be cancelled.
Item {
    id: root
    objectName: "pendingInvitationsList"
    required property TeamManagementController controller
    readonly property bool empty: !controller || controller.invitations.count === 0

    implicitHeight: empty ? state.implicitHeight : table.implicitHeight

    TeamListState {
        id: state
        width: parent.width
        visible: root.empty
        iconName: "mail_outline"
        title: "No pending invitations"
        note: "Invite team members using the form above"
        errorText: root.controller ? root.controller.invitationsError : ""
    }

    DataTable {
        id: table
        width: parent.width
        visible: !root.empty
        model: root.controller ? root.controller.invitations : null
        accessibleName: "Pending Invitations"
        columns: [
            { title: "Email", role: "email", width: 3 },
            { title: "Role", role: "roleText", width: 2, cell: roleCell },
            { title: "Sent", role: "sent", width: 2 },
            { title: "Expires", role: "expires", width: 2, cell: expiresCell },
            { title: "Status", role: "statusText", width: 1.3, cell: statusCell },
            { title: "", role: "invitationId", width: 0.6, cell: cancelCell }
        ]
    }

    Component {
        id: roleCell
        Chip {
            property var value
            property var row
            text: value || ""
            iconName: row ? row.roleIcon : ""
            color: row ? AppTheme[row.roleTone] : AppTheme.grey
        }
    }
    Component {
        id: expiresCell
        Label {
            property var value
            property var row
            text: value || ""
            font: AppTextStyle.body2
            color: row && row.expired ? AppTheme.redDark : AppTheme.black
            textFormat: Text.PlainText
        }
    }
    Component {
        id: statusCell
        Chip {
            property var value
            property var row
            text: value || ""
            color: row ? AppTheme[row.statusTone] : AppTheme.grey
        }
    }
    Component {
        id: cancelCell
        AppIconButton {
            property var value
            property var row
            objectName: "cancelInvitation"
            visible: row ? row.canCancel : false
            text: "Cancel invitation"
            iconName: "cancel"
            iconColor: AppTheme.redDark
            size: 36
            onClicked: root.controller.confirmCancelInvitation(row.index)
        }
    }
}
