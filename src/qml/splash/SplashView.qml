import QtQuick
import Pivra

// The first screen: the logo, centred, at most 120 wide.
Rectangle {
    objectName: "splashView"
    color: AppTheme.surface

    Image {
        objectName: "splashLogo"
        anchors.centerIn: parent
        width: Math.min(120, parent.width)
        height: width
        source: "qrc:/Pivra/assets/images/logo_square.svg"
        sourceSize.width: width * 2
        sourceSize.height: height * 2
        fillMode: Image.PreserveAspectFit
        Accessible.role: Accessible.Graphic
        Accessible.name: "Pivra Studio"
    }
}
