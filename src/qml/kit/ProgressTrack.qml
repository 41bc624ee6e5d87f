import QtQuick
import Pivra
import QtQuick.Controls

// A horizontal bar that fills part of a light grey track, with rounded ends, for usage and
// progress figures; an optional label sits in its middle.
// - value: the filled part, 0 to 1 (kept inside the track whatever it is given)
// - color: the filled part's colour; trackColor; thickness (the bar's height)
// - label: centred text (none when empty), drawn in labelColor over a soft shadow
// - accessibleName: what a screen reader announces with the value
Item {
    id: root
    property real value: 0
    property color color: AppTheme.primary
    property color trackColor: AppTheme.placeholderFill
    property real thickness: 8
    property string label
    property color labelColor: AppTheme.white
    property font labelFont: AppTextStyle.smallBold
    property string accessibleName

    readonly property real clampedValue: Math.max(0, Math.min(1, isNaN(value) ? 0 : value))

    implicitWidth: 200
    implicitHeight: thickness
    Accessible.role: Accessible.ProgressBar
    Accessible.name: label.length > 0 ? accessibleName + ", " + label : accessibleName

    Rectangle {
        id: track
        anchors.fill: parent
        radius: height / 2
        color: root.trackColor
    }
    Rectangle {
        objectName: "progressFill"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: root.clampedValue > 0 ? Math.max(height, track.width * root.clampedValue) : 0
        radius: height / 2
        color: root.color
    }
    Label {
        objectName: "progressLabel"
        anchors.centerIn: parent
        visible: root.label.length > 0
        text: root.label
        color: root.labelColor
        font: root.labelFont
        style: Text.Raised
        styleColor: AppTheme.alpha(AppTheme.black, 0.35)
        textFormat: Text.PlainText
    }
}
