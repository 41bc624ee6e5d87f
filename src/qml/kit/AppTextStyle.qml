pragma Singleton
import QtQuick

// The text styles. Sizes follow the window (Dimens.sp); colours are in `color` and `titleColor`.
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
}
