import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The confirmation dialog: title, message and one or two buttons. A button closes the dialog
// first; its action runs after.
DialogPanel {
    id: panel
    required property DialogRequest request

    function dismiss() { request.dismiss() }

    Item { width: 1; height: 18 }
    Label {
        objectName: "dialogTitle"
        width: parent.width
        text: panel.request.title
        font: AppTextStyle.titleMedium
        color: AppTheme.black
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
    Item { width: 1; height: 8 }
    Label {
        objectName: "dialogMessage"
        width: parent.width
        text: panel.request.message
        font: AppTextStyle.body2
        color: AppTheme.textOnSurface
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
    Item { width: 1; height: 12 }
    RowLayout {
        width: parent.width
        spacing: Dimens.w(16)
        Item { Layout.fillWidth: true }
        AppTextButton {
            objectName: "negativeButton"
            visible: panel.request.showsNegativeButton
            text: panel.request.negativeButtonText
            onClicked: panel.request.chooseNegative()
        }
        Item { Layout.fillWidth: true; visible: panel.request.showsNegativeButton }
        AppTextButton {
            objectName: "positiveButton"
            text: panel.request.positiveButtonText
            onClicked: panel.request.choosePositive()
        }
        Item { Layout.fillWidth: true }
    }
    Item { width: 1; height: 24 }
}
