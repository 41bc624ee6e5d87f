import QtQuick
import Pivra
import QtQuick.Controls

// A project's status on a recent-project card: the text and border in the status colour, the
// background in the same colour, faint.
Rectangle {
    id: root
    objectName: "recentEventStatus"
    property string text
    property color tint: "#1E88E5"

    implicitWidth: label.implicitWidth + Dimens.w(10) * 2
    implicitHeight: label.implicitHeight + Dimens.h(3) * 2
    radius: height / 2
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.1)
    border.width: 1
    border.color: tint

    Label {
        id: label
        anchors.centerIn: parent
        text: root.text
        font.pixelSize: AppTextStyle.caption.pixelSize
        font.weight: Font.DemiBold
        color: root.tint
        textFormat: Text.PlainText
    }
}
