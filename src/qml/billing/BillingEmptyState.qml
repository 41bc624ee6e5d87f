import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// A card that says a billing section has nothing to show: a large grey icon, a title, a line
// of explanation and, when actionText is set, a button.
AppCard {
    id: root
    property string emptyIcon
    property string title
    property string message
    property string actionText
    property string actionIcon
    signal actionClicked()

    ColumnLayout {
        width: parent.width
        spacing: Dimens.gap12

        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Dimens.gap24
            name: root.emptyIcon
            size: 64
            color: AppTheme.grey
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: root.title
            font: AppTextStyle.titleLarge
            color: AppTheme.textStrong
            textFormat: Text.PlainText
            Accessible.role: Accessible.Heading
        }
        Label {
            Layout.fillWidth: true
            text: root.message
            font: AppTextStyle.body2
            color: AppTheme.textMuted
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
        AppButton {
            objectName: "emptyStateAction"
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: Dimens.gap24
            visible: root.actionText.length > 0
            text: root.actionText
            iconName: root.actionIcon
            onClicked: root.actionClicked()
        }
        Item {
            visible: root.actionText.length === 0
            Layout.preferredHeight: Dimens.gap12
        }
    }
}
