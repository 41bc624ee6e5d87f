import QtQuick
import Pivra

// One row of a workspace sheet: an icon and a text; the whole row is the button.
RowButton {
    width: parent ? parent.width : implicitWidth
    implicitHeight: 52
    leftPadding: Dimens.w(24)
    rightPadding: Dimens.w(24)
}
