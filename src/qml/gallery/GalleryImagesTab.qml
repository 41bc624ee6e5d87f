import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The gallery's images in one card: the count, the selection with its delete button, and a
// grid of thumbnails that can be rearranged by dragging a tile. Only the tiles in view (and a
// row or two around them) exist, and each thumbnail is decoded at the size it is drawn, so a
// gallery of thousands of images scrolls as lightly as a small one.
Item {
    id: root
    objectName: "galleryImagesTab"
    required property ManageGalleryController controller

    readonly property var images: controller ? controller.uploadedImages : null
    readonly property int selectedCount: controller ? controller.selectedImageIds.length : 0

    AppCard {
        id: card
        anchors.fill: parent
        anchors.margins: Dimens.gap16
        padding: Dimens.gap16
        spacing: Dimens.gap12
        radius: Dimens.radiusMedium
        borderColor: AppTheme.dividerLight
        heading: "Manage Images (" + (root.images ? root.images.count : 0) + ")"
        headingName: "manageImagesTitle"
        headingFont: AppTextStyle.panelTitle
        headingColor: AppTheme.textOnSurface
        divider: false

        RowLayout {
            width: parent.width
            visible: root.selectedCount > 0
            Label {
                objectName: "selectedImagesCount"
                text: root.selectedCount + " Selected"
                font: AppTextStyle.semiBold14
                color: AppTheme.textOnSurface
                textFormat: Text.PlainText
            }
            Item { Layout.fillWidth: true }
            Button {
                id: deleteButton
                objectName: "deleteSelectedImagesButton"
                flat: true
                text: "Delete"
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: root.controller.deleteSelectedImages()
                contentItem: Row {
                    spacing: Dimens.gap6
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "delete"
                        color: AppTheme.error
                        size: Dimens.icon
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: deleteButton.text
                        color: AppTheme.error
                        font: AppTextStyle.button
                        textFormat: Text.PlainText
                    }
                }
            }
        }

        LoadFailedState {
            objectName: "imagesLoadFailed"
            width: parent.width
            visible: root.controller && root.controller.imagesError.length > 0
            title: root.images && root.images.count > 0 ? "Not all images could be loaded."
                                                        : "The images could not be loaded."
            message: root.controller ? root.controller.imagesError : ""
            retryName: "retryImagesButton"
            onRetry: root.controller.retryImages()
        }

        ThumbnailGrid {
            id: grid
            objectName: "galleryImagesGrid"
            width: parent.width
            height: Math.max(0, card.availableHeight - y
                                - (pageIndicator.visible ? pageIndicator.height + card.spacing : 0))
            model: root.images
            maxTileWidth: 200
            reorderable: true
            accessibleName: "Images"
            onMoveRequested: (from, to) => root.controller.reorderImages(from, to)

            delegate: ThumbnailTile {
                required property string imageId
                required property string fileName
                required property string smallUrl
                required property bool selected
                source: Utils.imageSource(smallUrl)
                name: fileName
                selectable: true
                checked: selected
                onClicked: root.controller.openImageViewer(root.images, index)
                onToggled: root.controller.toggleImageSelection(imageId)
            }
        }

        BusyIndicator {
            id: pageIndicator
            objectName: "imagesPageIndicator"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40
            height: 40
            visible: root.controller && root.controller.isPageLoading
            running: visible
            Material.accent: AppTheme.progressBlue
        }
    }
}
