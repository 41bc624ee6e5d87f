import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// One feature of a plan: a green check when the plan includes it, else a grey cancel mark; the
// feature's name above what the plan offers.
RowLayout {
    id: root
    property string name
    property string value
    property bool included: false

    spacing: Dimens.gap8
    Layout.fillWidth: true
    Accessible.role: Accessible.StaticText
    Accessible.name: name + ": " + value

    MaterialIcon {
        Layout.alignment: Qt.AlignTop
        name: root.included ? "check_circle" : "cancel"
        color: root.included ? AppTheme.green : AppTheme.grey
        size: Dimens.icon
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: Dimens.gap2
        Label {
            Layout.fillWidth: true
            text: root.name
            font: AppTextStyle.subtitle2
            color: AppTheme.textStrong
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        Label {
            Layout.fillWidth: true
            text: root.value
            font: AppTextStyle.small
            color: root.included ? AppTheme.iconMuted : AppTheme.textFaint
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }
}
