import QtQuick
import Pivra
import QtQuick.Controls

// A gallery PIN: a lock and the PIN in bold brand green.
Row {
    id: root
    objectName: "galleryPin"
    property string pin
    spacing: Dimens.gap4
    Accessible.role: Accessible.StaticText
    Accessible.name: "PIN " + pin

    MaterialIcon {
        anchors.verticalCenter: parent.verticalCenter
        name: "lock"
        size: Dimens.icon
        color: AppTheme.primary
    }
    Label {
        objectName: "galleryPinText"
        anchors.verticalCenter: parent.verticalCenter
        text: root.pin
        color: AppTheme.primary
        font: AppTextStyle.pin
        textFormat: Text.PlainText
    }
}
