import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// Who is signed in: the initial in a circle, the name, the e-mail address, the phone number
// when there is one, and the user's identifier.
HomeCard {
    id: root
    objectName: "profileIdentityCard"
    required property profileInfo info

    spacing: Dimens.h(10)


    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: Dimens.r(100)
        Layout.preferredHeight: Dimens.r(100)
        radius: width / 2
        color: AppTheme.alpha(AppTheme.primary, 0.1)
        Label {
            objectName: "profileInitial"
            anchors.centerIn: parent
            text: root.info.initial
            font: AppTextStyle.avatarInitial
            color: AppTheme.primary
            textFormat: Text.PlainText
        }
    }
    Label {
        objectName: "profileName"
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: root.width - 2 * root.padding
        text: root.info.nameText
        font: AppTextStyle.titleLarge
        color: AppTheme.black
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }
    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        Layout.fillWidth: false
        Layout.maximumWidth: root.width - 2 * root.padding
        spacing: Dimens.w(6)
        MaterialIcon { name: "email"; size: Dimens.sp(18); color: AppTheme.grey }
        Label {
            objectName: "profileEmail"
            // Its own width, so that the line stays centred; elided when too long.
            Layout.maximumWidth: root.width - 2 * root.padding - Dimens.sp(18) - Dimens.w(6)
            text: root.info.emailText
            font: AppTextStyle.body1
            color: AppTheme.textOnSurface
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }
    RowLayout {
        objectName: "profilePhoneRow"
        visible: root.info.hasPhone
        Layout.alignment: Qt.AlignHCenter
        Layout.fillWidth: false
        Layout.maximumWidth: root.width - 2 * root.padding
        spacing: Dimens.w(6)
        MaterialIcon { name: "phone"; size: Dimens.sp(18); color: AppTheme.grey }
        Label {
            objectName: "profilePhone"
            // Its own width, so that the line stays centred; elided when too long.
            Layout.maximumWidth: root.width - 2 * root.padding - Dimens.sp(18) - Dimens.w(6)
            text: root.info.phone
            font: AppTextStyle.body1
            color: AppTheme.textOnSurface
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }
    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: root.width - 2 * root.padding
        implicitWidth: idRow.implicitWidth + Dimens.w(12) * 2
        implicitHeight: idRow.implicitHeight + Dimens.h(6) * 2
        radius: height / 2
        color: AppTheme.fieldFill
        RowLayout {
            id: idRow
            anchors.fill: parent
            anchors.leftMargin: Dimens.w(12)
            anchors.rightMargin: Dimens.w(12)
            spacing: Dimens.w(6)
            MaterialIcon { name: "badge"; size: Dimens.sp(16); color: AppTheme.grey }
            Label {
                objectName: "profileId"
                Layout.fillWidth: true
                text: root.info.idText
                font: AppTextStyle.caption
                color: AppTheme.textOnSurface
                elide: Text.ElideMiddle
                textFormat: Text.PlainText
            }
        }
    }
}
