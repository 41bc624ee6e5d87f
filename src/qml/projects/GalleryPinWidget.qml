import QtQuick
import Pivra
import QtQuick.Controls

// A gallery PIN: a lock and the PIN in bold brand green.
Row {
    id: root
    objectName: "galleryPin"
    property string pin
    spacing: 4
    Accessible.role: Accessible.StaticText
    Accessible.name: "PIN " + pin

    MaterialIcon {
        anchors.verticalCenter: parent.verticalCenter
        name: "lock"
        size: 20
        color: "#41B448"
    }
    Label {
        objectName: "galleryPinText"
        anchors.verticalCenter: parent.verticalCenter
        text: root.pin
        color: "#41B448"
        font.pixelSize: Math.max(13, Dimens.sp(15))
        font.weight: Font.Bold
        textFormat: Text.PlainText
    }
}
