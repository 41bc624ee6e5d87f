import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The team's members: name and address, role, joining date, status, and the row's actions.
Item {
    id: root
    objectName: "memberList"
    required property TeamManagementController controller
    readonly property bool empty: !controller || controller.members.count === 0

    implicitHeight: empty ? state.implicitHeight : table.implicitHeight

    TeamListState {
        id: state
        width: parent.width
        visible: root.empty
        iconName: "people"
        title: "No team members yet"
        note: "Invite your team members using the form above"
        errorText: root.controller ? root.controller.membersError : ""
    }

    DataTable {
        id: table
        width: parent.width
        visible: !root.empty
        model: root.controller ? root.controller.members : null
        accessibleName: "Team Members"
        rowHeight: 60
        columns: [
            { title: "Name/Email", role: "name", width: 3, cell: nameCell },
            { title: "Role", role: "roleText", width: 2, cell: roleCell },
            { title: "Joined", role: "joined", width: 2 },
            { title: "Status", role: "statusText", width: 1.2, cell: statusCell },
            { title: "Actions", role: "memberId", width: 1.2, cell: actionsCell }
        ]
    }

    Component {
        id: nameCell
        Column {
            property var value
            property var row
            width: 220
            Label {
                width: parent.width
                text: parent.row ? parent.row.name : ""
                font: AppTextStyle.body2
                color: AppTheme.textOnSurface
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            Label {
                width: parent.width
                text: parent.row ? parent.row.email : ""
                font: AppTextStyle.caption
                color: AppTheme.grey
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
        }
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
        id: statusCell
        Chip {
            property var value
            property var row
            text: value || ""
            color: row && row.active ? AppTheme.greenDark : AppTheme.iconMuted
        }
    }
    Component {
        id: actionsCell
        Row {
            property var value
            property var row
            spacing: Dimens.gap4
            AppIconButton {
                objectName: "editRole"
                text: "Edit role"
                iconName: "edit"
                iconColor: AppTheme.blue
                size: 36
                onClicked: root.controller.openRoleChange(parent.row.index)
            }
            AppIconButton {
                objectName: "removeMember"
                text: "Remove member"
                iconName: "person_remove"
                iconColor: AppTheme.redDark
                size: 36
                onClicked: root.controller.confirmRemoveMember(parent.row.index)
            }
        }
    }
}
