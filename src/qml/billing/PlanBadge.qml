import QtQuick
import Pivra
import QtQuick.Controls

// A corner label of a plan card: white bold capitals on the colour, with the top-right and
// bottom-left corners rounded.
Item {
    id: root
    property string text
    property color color: AppTheme.orange
    readonly property real cornerRadius: Dimens.r(12)

    implicitWidth: label.implicitWidth + 2 * Dimens.gap12
    implicitHeight: label.implicitHeight + 2 * Dimens.gap4
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    // Two rounded rectangles, each squared off on the corners that must stay square.
    Item {
        anchors.fill: parent
        clip: true
        Rectangle {
            x: 0
            y: -root.cornerRadius
            width: parent.width + root.cornerRadius
            height: parent.height + root.cornerRadius
            radius: root.cornerRadius
            color: root.color
        }
    }
    Item {
        anchors.fill: parent
        clip: true
        Rectangle {
            x: -root.cornerRadius
            y: 0
            width: parent.width + root.cornerRadius
            height: parent.height + root.cornerRadius
            radius: root.cornerRadius
            color: root.color
        }
    }
    Rectangle {
        anchors.centerIn: parent
        width: parent.width - 2 * root.cornerRadius
        height: parent.height
        color: root.color
    }
    Label {
        id: label
        anchors.centerIn: parent
        text: root.text.toUpperCase()
        font: AppTextStyle.smallBold
        color: AppTheme.white
        textFormat: Text.PlainText
    }
}
