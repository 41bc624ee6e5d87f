import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The confirmation dialog: title, message and one or two buttons. A button closes the dialog
// first; its action runs after.
DialogPanel {
    id: panel
    required property DialogRequest request
    // Read once: the request may be gone a moment before this panel is.
    readonly property string titleText: request ? request.title : ""
    readonly property string messageText: request ? request.message : ""
    readonly property string positiveText: request ? request.positiveButtonText : ""
    readonly property string negativeText: request ? request.negativeButtonText : ""
    readonly property bool showsNegative: request ? request.showsNegativeButton : false

    function dismiss() { if (request) request.dismiss() }

    Item { width: 1; height: 18 }
    Label {
        objectName: "dialogTitle"
        width: parent.width
        text: panel.titleText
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
        text: panel.messageText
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
            visible: panel.showsNegative
            text: panel.negativeText
            onClicked: if (panel.request) panel.request.chooseNegative()
        }
        Item { Layout.fillWidth: true; visible: panel.showsNegative }
        AppTextButton {
            objectName: "positiveButton"
            text: panel.positiveText
            onClicked: if (panel.request) panel.request.choosePositive()
        }
        Item { Layout.fillWidth: true }
    }
    Item { width: 1; height: 24 }
}
