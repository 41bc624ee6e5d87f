import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// Shown in place of a list whose loading failed, so that a failure never looks like an empty
// list: a grey cloud, what could not be loaded, why, and a button that loads it again.
// - title: what failed ("The folders could not be loaded.")
// - message: why, as the controller has it
// - retryName: the object name of the button (for tests)
// - retry(): "Try again" was pressed
ColumnLayout {
    id: root
    property string title
    property string message
    property alias retryName: retryButton.objectName
    signal retry()

    spacing: Dimens.gap12

    MaterialIcon {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: Dimens.gap16
        name: "cloud_off"
        size: 48
        color: AppTheme.grey
    }
    Label {
        Layout.fillWidth: true
        text: root.title
        font: AppTextStyle.titleMedium
        color: AppTheme.textOnSurface
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
    Label {
        Layout.fillWidth: true
        visible: text.length > 0
        text: root.message
        font: AppTextStyle.body2
        color: AppTheme.textMuted
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
    AppButton {
        id: retryButton
        Layout.alignment: Qt.AlignHCenter
        Layout.bottomMargin: Dimens.gap16
        text: "Try again"
        iconName: "refresh"
        onClicked: root.retry()
    }
}
