import QtQuick
import Pivra
import QtQuick.Controls

// What a project list without any project shows: a crossed-out calendar, the explanation and
// the button that creates the first project.
Item {
    id: root
    objectName: "emptyProjectWidget"
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight + Dimens.h(48)

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(root.width, Math.max(implicitWidth, Dimens.w(420)))
        spacing: Dimens.h(12)

        MaterialIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "event_busy"
            size: Dimens.iconHuge
            color: AppTheme.grey
        }
        Label {
            objectName: "emptyProjectTitle"
            width: parent.width
            text: "No Recent Project"
            font: AppTextStyle.titleMedium
            color: AppTheme.black
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
        }
        Label {
            width: parent.width
            text: "Your recently created or updated events will appear here"
            font: AppTextStyle.body2
            color: AppTheme.grey
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
        Item { width: 1; height: Dimens.h(4) }
        CreateProjectButton {
            anchors.horizontalCenter: parent.horizontalCenter
        }
    }
}
