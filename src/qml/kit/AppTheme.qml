pragma Singleton
import QtQuick

// The program's colours (light mode only; the same values serve as the dark theme).
QtObject {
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
    readonly property color grey: "#9E9E9E"
    readonly property color hint: "#8A8A8A"
    readonly property color cardShadow: Qt.rgba(0, 0, 0, 0.10)
    readonly property color snackbarBackground: "#303030"
    readonly property color black: "#000000"
    readonly property color white: "#FFFFFF"
    readonly property color red: "#E53935"
    readonly property color progressBlue: "#2196F3"

    readonly property string iconFont: "Material Icons"
}
