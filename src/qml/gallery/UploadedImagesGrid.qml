import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The images that arrived during this visit, with the refresh button that fetches the ones
// uploaded since the last look (its icon turns while a page is being fetched).
ColumnLayout {
    id: root
    objectName: "uploadedImagesGrid"
    required property ManageGalleryController controller
    readonly property var images: controller ? controller.newlyUploadedImages : null
    readonly property bool pageLoading: controller ? controller.isPageLoading : false
    spacing: Dimens.gap8

    RowLayout {
        Layout.fillWidth: true
        Label {
            objectName: "uploadedImagesTitle"
            text: "Uploaded Images (" + (root.images ? root.images.count : 0) + ")"
            font: AppTextStyle.listTitle
            color: AppTheme.textOnSurface
            textFormat: Text.PlainText
        }
        Item { Layout.fillWidth: true }
        AppIconButton {
            id: refresh
            objectName: "refreshUploadedButton"
            size: 44
            text: root.pageLoading ? "Uploading" : "Fetching uploaded images"
            tooltipDelay: 400
            iconName: "refresh"
            iconColor: AppTheme.progressBlue
            iconSize: 30
            onClicked: root.controller.paginateUploadedImages()
            // One full turn per second while a page is being fetched.
            RotationAnimation {
                target: refresh.contentItem
                running: root.controller && root.controller.paginationAnimating
                loops: Animation.Infinite
                from: 0
                to: 360
                duration: 1000
                onStopped: refresh.contentItem.rotation = 0
            }
        }
    }

    ThumbnailGrid {
        id: grid
        objectName: "uploadedGrid"
        Layout.fillWidth: true
        Layout.fillHeight: true
        model: root.images
        maxTileWidth: 100
        tileRadius: Dimens.radiusSmall
        cacheRows: 1
        accessibleName: "Uploaded Images"

        delegate: ThumbnailTile {
            required property string fileName
            required property string smallUrl
            source: Utils.imageSource(smallUrl)
            name: fileName
            placeholderIconSize: 32
            onClicked: root.controller.openImageViewer(root.images, index)
        }
    }

    BusyIndicator {
        objectName: "uploadedPageIndicator"
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 40
        Layout.preferredHeight: 40
        visible: root.pageLoading
        running: visible
        Material.accent: AppTheme.progressBlue
    }
}
