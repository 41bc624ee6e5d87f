import QtQuick
import Pivra

// The white rounded surface of a card, without content of its own: the frame of AppCard, and
// the background of cards laid out by hand (a clickable card, a counter).
// - radius (scaled 16), color, border.color (the theme's faint card border)
Rectangle {
    radius: Dimens.r(16)
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.cardBorder
}
