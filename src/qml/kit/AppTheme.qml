pragma Singleton
import QtQuick

// The program's colours (light mode only; the same values serve as the dark theme). Screens take
// every colour from here: the theme's roles first, then the named tints the screens share, then
// the palette they are drawn from. alpha() gives a colour of the theme with another opacity.
QtObject {
    // --- theme roles
    readonly property color primary: "#41B448"
    readonly property color secondary: "#573993"
    readonly property color surface: "#FFFFFF"
    readonly property color error: "#B00020"
    readonly property color textOnSurface: "#2B2B2B"
    readonly property color textOnSecondary: "#FFFFFF"
    readonly property color textOnError: "#FFFFFF"
    readonly property color windowBackground: "#ECECF3"
    readonly property color appBar: "#FFFFFF"
    readonly property color fieldFill: "#F3F3F6"
    readonly property color fieldFillLocked: "#EBEBEF"
    readonly property color grey: "#9E9E9E"
    readonly property color hint: "#8A8A8A"
    readonly property color cardShadow: Qt.rgba(0, 0, 0, 0.10)
    readonly property color snackbarBackground: "#303030"
    readonly property color snackbarText: "#F5F5F5"
    readonly property color black: "#000000"
    readonly property color white: "#FFFFFF"
    readonly property color red: "#E53935"
    readonly property color progressBlue: "#2196F3"
    readonly property color transparent: "transparent"

    // --- text and lines
    readonly property color textStrong: "#212121"
    readonly property color textMuted: "#757575"
    readonly property color textFaint: "#BDBDBD"
    readonly property color textDisabled: "#C8C8C8"
    readonly property color textDark: "#333333"
    readonly property color iconMuted: "#616161"
    readonly property color outline: "#E0E0E0"
    readonly property color outlineStrong: "#D6D6D6"
    readonly property color divider: Qt.rgba(0, 0, 0, 0.12)
    readonly property color dividerLight: Qt.rgba(0, 0, 0, 0.08)
    readonly property color cardBorder: Qt.rgba(0, 0, 0, 0.07)
    readonly property color hoverTint: Qt.rgba(0, 0, 0, 0.05)
    readonly property color hoverTintLight: Qt.rgba(0, 0, 0, 0.04)
    readonly property color scrim: Qt.rgba(0, 0, 0, 0.5)

    // --- surfaces
    readonly property color sideNavigationBackground: "#F5F7FA"
    readonly property color placeholderFill: "#EEEEEE"
    readonly property color thumbnailFill: "#EEF0F3"
    readonly property color thumbnailIcon: "#B0B5BD"
    readonly property color coverFill: "#D9DCE3"
    readonly property color panelFill: "#F5F5F5"
    readonly property color noteFill: "#FAFAFA"
    readonly property color tileFill: "#F2F2F2"
    readonly property color floatingPanel: Qt.rgba(0.13, 0.13, 0.13, 0.92)

    // --- palette (Material colours the screens use for icons, tints and states)
    readonly property color blue: "#1976D2"
    readonly property color blueLight: "#1E88E5"
    readonly property color blueInk: "#0D47A1"
    readonly property color bluePale: "#F3F8FE"
    readonly property color blueBorder: "#BBDEFB"
    readonly property color green: "#388E3C"
    readonly property color greenLight: "#43A047"
    readonly property color greenDark: "#2E7D32"
    readonly property color greenInk: "#1B5E20"
    readonly property color greenPale: "#E8F5E9"
    readonly property color greenBorder: "#A5D6A7"
    readonly property color orange: "#F57C00"
    readonly property color orangeLight: "#FB8C00"
    readonly property color orangeInk: "#E65100"
    readonly property color orangePale: "#FFF3E0"
    readonly property color orangeBorder: "#FFCC80"
    readonly property color amber: "#FFA000"
    readonly property color amberLight: "#FFB300"
    readonly property color purple: "#7B1FA2"
    readonly property color purplePale: "#F7EFFA"
    readonly property color deepPurple: "#7E57C2"
    readonly property color teal: "#009688"
    readonly property color redDark: "#D32F2F"
    readonly property color redInk: "#B71C1C"
    readonly property color redPale: "#FFEBEE"
    readonly property color redPaleHover: "#FFE3E3"
    readonly property color redBorder: "#E57373"
    readonly property color redBorderLight: "#EF9A9A"
    readonly property color indigo: "#3F51B5"
    readonly property color indigoInk: "#283593"
    readonly property color indigoPale: "#E8EAF6"
    readonly property color indigoFill: "#F5F6FC"
    readonly property color indigoBorder: "#C5CAE9"
    // Bands and badges drawn over pictures: see-through so the picture still shows.
    readonly property color missingBand: Qt.rgba(0.90, 0.32, 0, 0.9)
    readonly property color failedBand: Qt.rgba(0.69, 0, 0.13, 0.9)
    readonly property color activityBadge: Qt.rgba(0.13, 0.59, 0.95, 0.9)

    readonly property string iconFont: "Material Icons"

    // `base` with its opacity replaced by `opacity` (0–1).
    function alpha(base, opacity) {
        return Qt.rgba(base.r, base.g, base.b, opacity)
    }
}
