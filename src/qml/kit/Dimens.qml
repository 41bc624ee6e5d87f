pragma Singleton
import QtQuick

// Sizes drawn for a 1200 × 720 window and scaled to the real one: widths and font sizes by the
// width ratio, heights by the height ratio, corner radii by the smaller of the two. The root
// window keeps windowWidth and windowHeight current, so every binding re-lays out on resize.
// The corner radii, gaps and icon sizes at the end keep their size at every window size.
QtObject {
    property real windowWidth: designWidth
    property real windowHeight: designHeight

    readonly property real designWidth: 1200
    readonly property real designHeight: 720
    readonly property real widthRatio: windowWidth / designWidth
    readonly property real heightRatio: windowHeight / designHeight
    readonly property real radiusRatio: Math.min(widthRatio, heightRatio)

    function w(value) { return value * widthRatio }
    function h(value) { return value * heightRatio }
    function r(value) { return value * radiusRatio }
    function sp(value) { return value * widthRatio }

    readonly property real fs10: sp(10)
    readonly property real fs13: sp(13)
    readonly property real fs14: sp(14)
    readonly property real fs16: sp(16)
    readonly property real fs20: sp(20)
    readonly property real fs24: sp(24)
    readonly property real fs26: sp(26)
    readonly property real fs34: sp(34)
    readonly property real fs48: sp(48)
    readonly property real fs60: sp(60)
    readonly property real fs96: sp(96)

    readonly property real kSizedBoxH2: h(2)
    readonly property real kSizedBoxH4: h(4)
    readonly property real kSizedBoxH6: h(6)
    readonly property real kSizedBoxH8: h(8)
    readonly property real kSizedBoxH12: h(12)
    readonly property real kSizedBoxH16: h(16)
    readonly property real kSizedBoxH18: h(18)
    readonly property real kSizedBoxH20: h(20)
    readonly property real kSizedBoxH22: h(22)
    readonly property real kSizedBoxH24: h(24)

    readonly property real kSizedBoxW4: w(4)
    readonly property real kSizedBoxW6: w(6)
    readonly property real kSizedBoxW8: w(8)
    readonly property real kSizedBoxW12: w(12)
    readonly property real kSizedBoxW16: w(16)
    readonly property real kSizedBoxW20: w(20)

    // Whether side navigations show their labels (wider than the design width) or icons only.
    readonly property bool wideLayout: windowWidth > designWidth
    readonly property real sideNavigationWidth: 240
    readonly property real sideNavigationRailWidth: 60

    readonly property real radiusSmall: 6
    readonly property real radius: 8
    readonly property real radiusTile: 10
    readonly property real radiusMedium: 12
    readonly property real radiusLarge: 16
    readonly property real radiusPill: 20
    readonly property real radiusDialog: 24

    readonly property real gap2: 2
    readonly property real gap4: 4
    readonly property real gap6: 6
    readonly property real gap8: 8
    readonly property real gap10: 10
    readonly property real gap12: 12
    readonly property real gap16: 16
    readonly property real gap20: 20
    readonly property real gap24: 24

    readonly property real iconSmall: 16
    readonly property real iconMedium: 18
    readonly property real icon: 20
    readonly property real iconLarge: 22
    readonly property real iconXLarge: 24
    readonly property real iconHuge: 64
}
