import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// One gallery of a project: the app bar with the gallery's kind and name, then, once the
// images have been walked through, the side navigation and the chosen section.
Rectangle {
    id: root
    objectName: "manageGalleryView"
    required property ManageGalleryController controller
    color: AppTheme.windowBackground

    // The controller goes with the route, a moment before this screen's exit transition ends.
    readonly property bool loading: controller ? controller.isLoading : true
    // 0 settings, 1 images, 2 uploads, 4 selections; anything else shows the settings.
    readonly property int navIndex: controller ? controller.selectedNavIndex : 0
    readonly property int section: navIndex === 1 ? 1 : navIndex === 2 ? 2 : navIndex === 4 ? 3 : 0

    BackAppBar {
        id: appBar
        z: 2
        anchors.left: parent.left
        anchors.right: parent.right
        title: root.controller ? root.controller.title : ""
        centerTitle: false
        onBackClicked: Navigator.back()
    }
    // The bar's elevation.
    Rectangle {
        z: 1
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 6
        gradient: Gradient {
            GradientStop { position: 0; color: AppTheme.divider }
            GradientStop { position: 1; color: AppTheme.transparent }
        }
    }

    LoadingWidget {
        objectName: "galleryLoading"
        anchors.centerIn: body
        visible: root.loading
    }

    RowLayout {
        id: body
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 0
        visible: !root.loading

        GallerySideNavigation {
            Layout.fillHeight: true
            controller: root.controller
        }
        Divider { vertical: true }
        // Each section is built when first shown and kept, so its scroll position stays.
        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: root.section

            Loader {
                active: !root.loading && (root.section === 0 || status === Loader.Ready)
                sourceComponent: Component { GalleryDetailsTab { controller: root.controller } }
            }
            Loader {
                active: !root.loading && (root.section === 1 || status === Loader.Ready)
                sourceComponent: Component { GalleryImagesTab { controller: root.controller } }
            }
            Loader {
                active: !root.loading && (root.section === 2 || status === Loader.Ready)
                sourceComponent: Component { GalleryUploadTab { controller: root.controller } }
            }
            Loader {
                id: selections
                readonly property bool wanted: !root.loading && root.controller
                                               && root.controller.isPhotoSelectionGallery
                                               && root.section === 3
                onWantedChanged: {
                    if (wanted && status === Loader.Null)
                        setSource("qrc:/Pivra/GalleryPhotoSelectionsTab.qml", { controller: root.controller })
                }
            }
        }
    }
}
