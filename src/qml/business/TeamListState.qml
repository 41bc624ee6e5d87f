import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// What a team list shows in place of its rows: the icon and the two lines of an empty list, or
// why it could not be read.
ColumnLayout {
    id: root
    property string iconName
    property string title
    property string note
    property string errorText

    spacing: Dimens.gap8

    Item { Layout.preferredHeight: Dimens.gap16 }
    MaterialIcon {
        Layout.alignment: Qt.AlignHCenter
        name: root.errorText.length > 0 ? "error_outline" : root.iconName
        size: 48
        color: root.errorText.length > 0 ? AppTheme.redDark : AppTheme.grey
    }
    Label {
        objectName: "teamListStateTitle"
        Layout.fillWidth: true
        text: root.errorText.length > 0 ? root.errorText : root.title
        font: AppTextStyle.titleSmall
        color: root.errorText.length > 0 ? AppTheme.redDark : AppTheme.textMuted
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
    Label {
        Layout.fillWidth: true
        visible: root.errorText.length === 0
        text: root.note
        font: AppTextStyle.body2
        color: AppTheme.grey
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
    Item { Layout.preferredHeight: Dimens.gap16 }
}
