pragma Singleton
import QtQuick

// The text styles; colours are in `color` and `titleColor`. The first set follows the window
// (Dimens.sp); the second set keeps its size at every window size (navigation, gallery panels,
// the viewer), as those screens were drawn.
QtObject {
    readonly property color color: AppTheme.textOnSurface
    readonly property color titleColor: AppTheme.black

    readonly property font headline1: Qt.font({ pixelSize: Dimens.sp(96), weight: Font.Light, letterSpacing: -1.5 })
    readonly property font headline2: Qt.font({ pixelSize: Dimens.sp(60), weight: Font.Light, letterSpacing: -0.5 })
    readonly property font headline3: Qt.font({ pixelSize: Dimens.sp(48), weight: Font.Normal })
    readonly property font headline4: Qt.font({ pixelSize: Dimens.sp(34), weight: Font.Normal, letterSpacing: 0.25 })
    readonly property font headline5: Qt.font({ pixelSize: Dimens.sp(24), weight: Font.Normal })
    readonly property font headline6: Qt.font({ pixelSize: Dimens.sp(20), weight: Font.Medium, letterSpacing: 0.15 })
    readonly property font subtitle1: Qt.font({ pixelSize: Dimens.sp(16), weight: Font.Normal, letterSpacing: 0.15 })
    readonly property font subtitle2: Qt.font({ pixelSize: Dimens.sp(14), weight: Font.Medium, letterSpacing: 0.1 })
    readonly property font body1: Qt.font({ pixelSize: Dimens.sp(16), weight: Font.Normal })
    readonly property font body2: Qt.font({ pixelSize: Dimens.sp(14), weight: Font.Normal })
    readonly property font caption: Qt.font({ pixelSize: Dimens.sp(13), weight: Font.Normal, letterSpacing: 0.4 })
    readonly property font button: Qt.font({ pixelSize: Dimens.sp(14), weight: Font.Medium, letterSpacing: 1.25 })
    readonly property font overline: Qt.font({ pixelSize: Dimens.sp(10), weight: Font.Normal, letterSpacing: 1.5 })
    readonly property font titleLarge: Qt.font({ pixelSize: Dimens.sp(20), weight: Font.Bold, letterSpacing: 0.15 })
    readonly property font titleMedium: Qt.font({ pixelSize: Dimens.sp(16), weight: Font.DemiBold, letterSpacing: 0.15 })
    readonly property font titleSmall: Qt.font({ pixelSize: Dimens.sp(14), weight: Font.DemiBold, letterSpacing: 0.1 })
    readonly property font titleExtraLarge: Qt.font({ pixelSize: Dimens.sp(26), weight: Font.Bold, letterSpacing: 0.15 })

    readonly property font titleMediumBold: Qt.font({ pixelSize: Dimens.sp(16), weight: Font.Bold })
    readonly property font captionSemiBold: Qt.font({ pixelSize: Dimens.sp(13), weight: Font.DemiBold })
    readonly property font captionBold: Qt.font({ pixelSize: Dimens.sp(13), weight: Font.Bold })
    readonly property font small: Qt.font({ pixelSize: Math.max(11, Dimens.sp(12)), weight: Font.Normal })
    readonly property font smallSemiBold: Qt.font({ pixelSize: Math.max(11, Dimens.sp(12)), weight: Font.DemiBold })
    readonly property font smallBold: Qt.font({ pixelSize: Math.max(11, Dimens.sp(12)), weight: Font.Bold })
    readonly property font cardTitle: Qt.font({ pixelSize: Math.max(15, Dimens.sp(18)), weight: Font.Bold })
    readonly property font pin: Qt.font({ pixelSize: Math.max(13, Dimens.sp(15)), weight: Font.Bold })
    readonly property font regular20: Qt.font({ pixelSize: Dimens.sp(20), weight: Font.Normal })
    readonly property font statCount: Qt.font({ pixelSize: Dimens.sp(30), weight: Font.Bold })
    readonly property font avatarInitial: Qt.font({ pixelSize: Dimens.r(40), weight: Font.Bold })

    // Fixed sizes.
    readonly property font sectionHeading: Qt.font({ pixelSize: 11, weight: Font.DemiBold, letterSpacing: 1.5 })
    readonly property font navLabel: Qt.font({ pixelSize: 14, weight: Font.Normal })
    readonly property font navLabelSelected: Qt.font({ pixelSize: 14, weight: Font.DemiBold })
    readonly property font panelTitle: Qt.font({ pixelSize: 18, weight: Font.Bold })
    readonly property font listTitle: Qt.font({ pixelSize: 15, weight: Font.DemiBold })
    readonly property font rowTitle: Qt.font({ pixelSize: 15, weight: Font.Bold })
    readonly property font rowCaption: Qt.font({ pixelSize: 13, weight: Font.Normal })
    readonly property font rowCaptionBold: Qt.font({ pixelSize: 13, weight: Font.Bold })
    readonly property font rowNote: Qt.font({ pixelSize: 12, weight: Font.Normal })
    readonly property font bandLabel: Qt.font({ pixelSize: 11, weight: Font.DemiBold })
    readonly property font smallButton: Qt.font({ pixelSize: 12, weight: Font.DemiBold })
    readonly property font plain14: Qt.font({ pixelSize: 14, weight: Font.Normal })
    readonly property font semiBold14: Qt.font({ pixelSize: 14, weight: Font.DemiBold })
    readonly property font plain16: Qt.font({ pixelSize: 16, weight: Font.Normal })
}
