import QtQuick
import Pivra
import QtQuick.Controls
import Qt5Compat.GraphicalEffects

// A short status as a pill: an optional icon and the text.
// - text, color (the status colour), iconName (no icon when empty), iconSize
// - style: "elevated" (a white pill with a faint shadow, icon and text in the colour),
//   "tinted" (the colour at 10 % with a 1-pixel border and text in the colour), "filled" (the
//   colour, white text, a light border), "translucent" (white at 22 % behind white text, for
//   chips on a coloured card)
// - font, horizontalPadding, verticalPadding, radius (a full pill when negative)
// - labelName, iconObjectName: object names of the text and the icon (for tests)
// - tappable: the chip is a button: clicked(), pointer cursor, focus ring, Space/Return and the
//   screen reader's "Press" action; accessibleName is then what a screen reader announces
Item {
    id: root
    property string text
    property color color: AppTheme.blueLight
    property string iconName
    property real iconSize: Dimens.iconSmall
    property string style: "tinted"
    property font font: style === "elevated" ? AppTextStyle.smallBold
                      : style === "tinted" ? AppTextStyle.captionSemiBold : AppTextStyle.captionBold
    property real horizontalPadding: Dimens.w(10)
    property real verticalPadding: style === "elevated" ? Dimens.h(5)
                                 : style === "filled" ? Dimens.h(4) : Dimens.h(3)
    property real radius: style === "elevated" ? Dimens.radiusPill
                        : style === "translucent" ? Dimens.r(8) : -1
    property alias labelName: label.objectName
    property alias iconObjectName: icon.objectName
    property bool tappable: false
    property string accessibleName: text
    signal clicked()

    readonly property color inkColor: style === "filled" || style === "translucent" ? AppTheme.white : color

    implicitWidth: row.implicitWidth + 2 * horizontalPadding
    implicitHeight: style === "elevated" ? Math.max(24, row.implicitHeight + 2 * verticalPadding)
                                         : row.implicitHeight + 2 * verticalPadding

    Accessible.role: tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: accessibleName
    Accessible.onPressAction: if (tappable) root.clicked()
    activeFocusOnTab: tappable
    Keys.onSpacePressed: if (tappable) root.clicked()
    Keys.onReturnPressed: if (tappable) root.clicked()

    RectangularGlow {
        anchors.fill: pill
        visible: root.style === "elevated"
        glowRadius: 3
        spread: 0.1
        cornerRadius: pill.radius + glowRadius
        color: AppTheme.divider
    }
    Rectangle {
        id: pill
        anchors.fill: parent
        radius: root.radius >= 0 ? root.radius : height / 2
        color: root.style === "elevated" ? AppTheme.white
             : root.style === "tinted" ? AppTheme.alpha(root.color, 0.1)
             : root.style === "filled" ? root.color : AppTheme.alpha(AppTheme.white, 0.22)
        border.width: root.style === "elevated" ? (root.activeFocus ? 2 : 0)
                    : root.style === "translucent" ? 0 : 1
        border.color: root.style === "filled" ? AppTheme.alpha(AppTheme.white, 0.6) : root.color
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: Dimens.w(4)
        MaterialIcon {
            id: icon
            anchors.verticalCenter: parent.verticalCenter
            visible: root.iconName.length > 0
            name: root.iconName
            color: root.inkColor
            size: root.iconSize
        }
        Label {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: root.inkColor
            font: root.font
            textFormat: Text.PlainText
        }
    }
    TapHandler {
        enabled: root.tappable
        onTapped: root.clicked()
    }
    HoverHandler {
        enabled: root.tappable
        cursorShape: Qt.PointingHandCursor
    }
}
