import QtQuick
import Pivra
import QtQuick.Controls

// The small dark card of a long transfer (uploads, copies, downloads) that floats above every
// screen: the file in hand with a close button, a status line and a bar. Place and show it
// where it is used.
// - hasProgress: false shows only preparingText
// - fileName, statusLine, progress (0 to 1), barColor: what the run reports
// - closeName: what a screen reader calls the close button; closeClicked(): it was pressed
// - detailLine: a third line under the status (empty: none)
// - actions: texts of buttons shown under the bar (none by default); actionClicked(text)
// - namePrefix: prefix of the parts' objectNames (<prefix>Preparing, FileName, Close, Status,
//   Bar, BarFill, Action<n>), so tests find each panel's parts
Rectangle {
    id: panel
    property bool hasProgress: false
    property string preparingText
    property string fileName
    property string statusLine
    property string detailLine
    property real progress: 0
    property color barColor: AppTheme.primary
    property string closeName
    property string namePrefix: "progressPanel"
    property var actions: []
    signal closeClicked()
    signal actionClicked(string text)

    z: 500
    width: 250
    height: content.implicitHeight + 2 * Dimens.gap12
    radius: Dimens.radius
    color: AppTheme.floatingPanel

    Accessible.role: Accessible.ProgressBar
    Accessible.name: hasProgress ? fileName + ", " + statusLine
                                   + (detailLine.length > 0 ? ", " + detailLine : "")
                                 : preparingText

    // Clicks on the card stay on the card.
    MouseArea { anchors.fill: parent }

    Column {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Dimens.gap12
        spacing: Dimens.gap6

        Label {
            objectName: panel.namePrefix + "Preparing"
            visible: !panel.hasProgress
            text: panel.preparingText
            color: AppTheme.white
            font: AppTextStyle.body2
            textFormat: Text.PlainText
        }

        Item {
            visible: panel.hasProgress
            width: parent.width
            height: Math.max(fileName.implicitHeight, closeButton.height)

            Label {
                id: fileName
                objectName: panel.namePrefix + "FileName"
                anchors.left: parent.left
                anchors.right: closeButton.left
                anchors.rightMargin: Dimens.gap6
                anchors.verticalCenter: parent.verticalCenter
                text: panel.fileName
                elide: Text.ElideRight
                color: AppTheme.white
                font: AppTextStyle.body2
                textFormat: Text.PlainText
            }
            AbstractButton {
                id: closeButton
                objectName: panel.namePrefix + "Close"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                Accessible.role: Accessible.Button
                Accessible.name: panel.closeName
                Accessible.onPressAction: clicked()
                onClicked: panel.closeClicked()
                contentItem: MaterialIcon {
                    name: "close"
                    size: Dimens.iconSmall
                    color: closeButton.hovered ? AppTheme.white : AppTheme.textFaint
                }
                background: null
            }
        }

        Label {
            objectName: panel.namePrefix + "Status"
            visible: panel.hasProgress
            text: panel.statusLine
            color: AppTheme.textFaint
            font: AppTextStyle.body2
            textFormat: Text.PlainText
        }

        Label {
            objectName: panel.namePrefix + "Detail"
            visible: panel.hasProgress && panel.detailLine.length > 0
            text: panel.detailLine
            color: AppTheme.textFaint
            font: AppTextStyle.body2
            textFormat: Text.PlainText
        }

        Rectangle {
            objectName: panel.namePrefix + "Bar"
            visible: panel.hasProgress
            width: parent.width
            height: Dimens.gap6
            radius: height / 2
            color: AppTheme.alpha(AppTheme.white, 0.2)

            Rectangle {
                objectName: panel.namePrefix + "BarFill"
                width: parent.width * Math.max(0, Math.min(1, panel.progress))
                height: parent.height
                radius: parent.radius
                color: panel.barColor
            }
        }

        Row {
            visible: panel.hasProgress && panel.actions.length > 0
            spacing: Dimens.gap12
            Repeater {
                model: panel.actions
                delegate: AbstractButton {
                    required property string modelData
                    required property int index
                    objectName: panel.namePrefix + "Action" + index
                    text: modelData
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData
                    Accessible.onPressAction: clicked()
                    onClicked: panel.actionClicked(modelData)
                    contentItem: Label {
                        text: parent.text
                        color: parent.hovered ? AppTheme.white : AppTheme.primary
                        font: AppTextStyle.body2
                        textFormat: Text.PlainText
                    }
                    background: null
                }
            }
        }
    }
}
