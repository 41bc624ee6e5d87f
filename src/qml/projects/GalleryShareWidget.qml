import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The client link of one folder kind with its PIN: "Copy URL" puts the ready-made invitation on
// the clipboard, "Open in browser" opens the link. Digital galleries and photo selections use
// the project's links; the AI kind shows the address it is given.
Rectangle {
    id: root
    objectName: "galleryShare"
    // 1 digital gallery, 2 photo selection, 3 AI delivery.
    property int kind: 1
    // The workspace; not needed for the AI kind.
    property ManageProjectController controller
    // The address to share for the AI kind.
    property string url

    readonly property var project: controller ? controller.project : ({})
    readonly property string shareUrl: kind === 3 ? url
                                     : !controller ? ""
                                     : kind === 2 ? controller.photoSelectionShareUrl
                                     : controller.digitalGalleryShareUrl
    readonly property string pin: kind === 3 ? ""
                                : kind === 2 ? (project.photoSelectionPin || "")
                                : (project.galleryPin || "")
    readonly property string heading: kind === 2 ? "Share Photo Selection URL"
                                    : kind === 3 ? "Share Ai Registration URL"
                                    : "Share Digital Gallery URL"
    readonly property string note: kind === 2 ? "Share this link with clients to allow them to make their photo selections."
                                 : kind === 3 ? "Share this link with clients to register for AI delivery."
                                 : "Share this link with clients to allow them to view digital gallery."

    function copyUrl() {
        if (kind === 2)
            Utils.sharePhotoSelectionUrl(shareUrl, pin)
        else if (kind === 3)
            Utils.shareAiRegistrationUrl(shareUrl)
        else
            Utils.shareDigitalGalleryUrl(shareUrl, pin)
    }

    implicitHeight: column.implicitHeight + 2 * Dimens.gap16
    radius: Dimens.radiusMedium
    color: AppTheme.purplePale
    border.width: 1
    border.color: AppTheme.alpha(AppTheme.purple, 0.35)

    component IconAction: AppIconButton {
        iconSize: Dimens.icon
        iconColor: AppTheme.purple
    }

    Column {
        id: column
        x: Dimens.gap16
        y: Dimens.gap16
        width: parent.width - 2 * Dimens.gap16
        spacing: Dimens.gap12

        Row {
            spacing: Dimens.gap8
            MaterialIcon { anchors.verticalCenter: parent.verticalCenter; name: "share"; size: Dimens.icon; color: AppTheme.purple }
            Label {
                objectName: "galleryShareHeading"
                anchors.verticalCenter: parent.verticalCenter
                text: root.heading
                color: AppTheme.purple
                font: AppTextStyle.titleSmall
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
            }
        }
        Rectangle {
            width: parent.width
            height: 48
            radius: Dimens.radius
            color: AppTheme.white
            border.width: 1
            border.color: AppTheme.outline
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Dimens.gap12
                anchors.rightMargin: Dimens.gap4
                spacing: Dimens.gap8
                MaterialIcon { name: "link"; size: Dimens.icon; color: AppTheme.grey }
                Label {
                    objectName: "galleryShareUrl"
                    Layout.fillWidth: true
                    text: root.shareUrl
                    color: AppTheme.textOnSurface
                    font: AppTextStyle.body2
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
                IconAction {
                    objectName: "copyUrlButton"
                    text: "Copy URL"
                    iconName: "content_copy"
                    onClicked: root.copyUrl()
                }
                IconAction {
                    objectName: "openUrlButton"
                    text: "Open in browser"
                    iconName: "open_in_new"
                    onClicked: Utils.openUrlInBrowser(root.shareUrl)
                }
            }
        }
        Row {
            width: parent.width
            spacing: Dimens.gap6
            MaterialIcon { id: infoIcon; anchors.verticalCenter: parent.verticalCenter; name: "info"; size: Dimens.iconSmall; color: AppTheme.grey }
            Label {
                width: parent.width - infoIcon.width - Dimens.gap6
                anchors.verticalCenter: parent.verticalCenter
                text: root.note
                color: AppTheme.grey
                font: AppTextStyle.caption
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
        }
    }
}
