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
    readonly property color purple: "#7B1FA2"

    function copyUrl() {
        if (kind === 2)
            Utils.sharePhotoSelectionUrl(shareUrl, pin)
        else if (kind === 3)
            Utils.shareAiRegistrationUrl(shareUrl)
        else
            Utils.shareDigitalGalleryUrl(shareUrl, pin)
    }

    implicitHeight: column.implicitHeight + 32
    radius: 12
    color: "#F7EFFA"
    border.width: 1
    border.color: Qt.rgba(0.482, 0.122, 0.635, 0.35)

    component IconAction: ToolButton {
        id: action
        property string iconName
        implicitWidth: 40
        implicitHeight: 40
        padding: 0
        ToolTip.visible: hovered
        ToolTip.text: text
        ToolTip.delay: 500
        display: AbstractButton.IconOnly
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: clicked()
        contentItem: MaterialIcon { name: action.iconName; size: 20; color: root.purple }
    }

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12

        Row {
            spacing: 8
            MaterialIcon { anchors.verticalCenter: parent.verticalCenter; name: "share"; size: 20; color: root.purple }
            Label {
                objectName: "galleryShareHeading"
                anchors.verticalCenter: parent.verticalCenter
                text: root.heading
                color: root.purple
                font: AppTextStyle.titleSmall
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
            }
        }
        Rectangle {
            width: parent.width
            height: 48
            radius: 8
            color: AppTheme.white
            border.width: 1
            border.color: "#E0E0E0"
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 4
                spacing: 8
                MaterialIcon { name: "link"; size: 20; color: AppTheme.grey }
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
            spacing: 6
            MaterialIcon { id: infoIcon; anchors.verticalCenter: parent.verticalCenter; name: "info"; size: 16; color: AppTheme.grey }
            Label {
                width: parent.width - infoIcon.width - 6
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
