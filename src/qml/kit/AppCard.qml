import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects

// A white card, optionally headed: an icon, the heading and actions at the right end of the
// heading row, then a divider, then the content, stacked top to bottom.
// - heading: the title (no heading row when empty); headingFont (titleMedium), headingColor;
//   headingName: the object name of the heading's label (for tests)
// - iconName, iconColor, iconSize: an icon before the heading (none when iconName is empty)
// - headingGap: the space between icon, heading and actions
// - actions: items placed at the right end of the heading row (AppIconButton, buttons)
// - divider, dividerColor: a rule between the heading row and the content (when headed)
// - padding: inner space on all sides; spacing: between heading row, divider and each child
// - radius, color, borderColor; elevation: 0 flat, above 0 a soft shadow that grows with it
// - availableHeight (read-only): what is left for the content below the heading when the card is
//   given a height (a grid that fills the card)
// - content: the children, stacked in a Column, each as wide as the card's inner width
//   (`width: parent.width`); HomeCard is the same card laid out by a ColumnLayout
Item {
    id: root
    property string heading
    property font headingFont: AppTextStyle.titleMedium
    property color headingColor: AppTheme.black
    property string iconName
    property color iconColor: AppTheme.primary
    property real iconSize: Dimens.iconLarge
    property real headingGap: Dimens.gap8
    property bool divider: true
    property color dividerColor: AppTheme.dividerLight
    property real padding: Dimens.w(16)
    property real spacing: Dimens.h(12)
    property real radius: Dimens.r(16)
    property color color: AppTheme.surface
    property color borderColor: AppTheme.cardBorder
    property real elevation: 0
    default property alias content: body.data
    property alias actions: headingRow.actions
    property alias headingName: headingRow.labelName
    readonly property real availableHeight: height - stack.y - body.y - padding
    readonly property bool headed: heading.length > 0

    implicitHeight: stack.implicitHeight + 2 * padding

    RectangularGlow {
        anchors.fill: frame
        visible: root.elevation > 0
        glowRadius: root.elevation * 2
        spread: 0.05
        cornerRadius: frame.radius + glowRadius
        color: AppTheme.dividerLight
    }
    CardSurface {
        id: frame
        anchors.fill: parent
        radius: root.radius
        color: root.color
        border.color: root.borderColor
    }

    Column {
        id: stack
        x: root.padding
        y: root.padding
        width: root.width - 2 * root.padding
        spacing: root.spacing

        CardHeading {
            id: headingRow
            visible: root.headed
            width: parent.width
            spacing: root.headingGap
            text: root.heading
            font: root.headingFont
            color: root.headingColor
            iconName: root.iconName
            iconColor: root.iconColor
            iconSize: root.iconSize
        }
        Divider {
            visible: root.headed && root.divider
            width: parent.width
            color: root.dividerColor
        }
        Column {
            id: body
            width: parent.width
            spacing: root.spacing
        }
    }
}
