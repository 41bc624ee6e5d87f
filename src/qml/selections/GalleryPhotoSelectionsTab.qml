import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The "Photo Selections" section of a photo-selection gallery: the gallery's status switches,
// the maximum number of selections, the share link, the client's selected images with their
// order, and the ways of getting the selected files (find on this computer, download).
Item {
    id: root
    objectName: "galleryPhotoSelectionsTab"
    required property ManageGalleryController controller

    // Created on the first drawing and found again on later ones (one per gallery visit).
    readonly property PhotoSelectionController selections: PhotoSelections.controllerFor(controller)
    readonly property ManageProjectController workspace: PhotoSelections.projectWorkspace()
    readonly property bool loading: !selections || selections.isLoading
    readonly property bool busy: selections ? selections.settingsBusy : true

    LoadingWidget {
        objectName: "selectionsLoading"
        anchors.centerIn: parent
        visible: root.loading
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: !root.loading
        contentHeight: content.implicitHeight + 2 * Dimens.gap24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: Dimens.gap24
            y: Dimens.gap24
            width: Math.min(scroller.width - 2 * Dimens.gap24, 1100)
            spacing: 0

            AppCard {
                Layout.fillWidth: true
                heading: "Photo Selections"
                headingName: "photoSelectionsTitle"
                iconName: "check_circle"
                elevation: 2
                radius: Dimens.radiusMedium
                spacing: Dimens.gap20

                TintedPanel {
                    objectName: "galleryStatusPanel"
                    width: parent.width
                    title: "Gallery Status"
                    iconName: "admin_panel_settings"

                    SwitchRow {
                        switchName: "publishSwitch"
                        label: "Publish Gallery"
                        caption: "Make gallery visible to clients with the share link"
                        accentColor: AppTheme.indigo
                        checked: root.controller ? root.controller.isPublished : false
                        busy: root.controller ? root.controller.settingsBusy : true
                        onToggled: root.controller.togglePublishStatus()
                    }
                    Divider { color: AppTheme.indigoBorder }
                    SwitchRow {
                        switchName: "lockSwitch"
                        label: "Lock Gallery"
                        caption: "Prevent users from making new selections"
                        accentColor: AppTheme.indigo
                        checked: root.selections ? root.selections.isLocked : false
                        busy: root.busy
                        onToggled: root.selections.toggleLockStatus()
                    }
                    Divider { color: AppTheme.indigoBorder }
                    SwitchRow {
                        switchName: "autoLockSwitch"
                        label: "Enable Auto-Lock"
                        caption: "Automatically lock gallery after one selection is submitted"
                        accentColor: AppTheme.indigo
                        checked: root.selections ? root.selections.autoLock : true
                        busy: root.busy
                        onToggled: root.selections.toggleAutoLockStatus()
                    }
                }

                TintedPanel {
                    objectName: "selectionSettingsPanel"
                    width: parent.width
                    title: "Selection Settings"
                    iconName: "settings"
                    fillColor: AppTheme.bluePale
                    borderColor: AppTheme.blueBorder
                    iconColor: AppTheme.blue
                    iconFill: AppTheme.alpha(AppTheme.blue, 0.12)
                    titleColor: AppTheme.blueInk

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: Dimens.gap16
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: Dimens.gap4
                            Label {
                                id: maxLabel
                                Layout.fillWidth: true
                                text: "Maximum photo selections allowed"
                                font: AppTextStyle.rowTitle
                                color: AppTheme.textOnSurface
                                wrapMode: Text.WordWrap
                                textFormat: Text.PlainText
                            }
                            Label {
                                Layout.fillWidth: true
                                text: "Set the limit for how many photos clients can select"
                                font: AppTextStyle.rowCaption
                                color: AppTheme.textMuted
                                wrapMode: Text.WordWrap
                                textFormat: Text.PlainText
                            }
                        }
                        TextField {
                            id: maxField
                            objectName: "maxSelectionsField"
                            Layout.preferredWidth: 150
                            horizontalAlignment: Text.AlignHCenter
                            placeholderText: "e.g., 50"
                            inputMethodHints: Qt.ImhDigitsOnly
                            text: root.selections ? root.selections.maxSelectionsText : ""
                            Accessible.name: maxLabel.text
                            // Whatever put the text in (typing, paste, a screen reader), the
                            // controller holds what the field shows.
                            onTextChanged: if (root.selections && root.selections.maxSelectionsText !== text)
                                               root.selections.maxSelectionsText = text
                            onAccepted: root.selections.saveMaxSelections()
                        }
                        AppButton {
                            objectName: "saveMaxSelections"
                            text: "Save"
                            iconName: "save"
                            color: AppTheme.blue
                            enabled: !root.busy
                            onClicked: root.selections.saveMaxSelections()
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: Dimens.gap8
                        MaterialIcon { name: "info_outline"; size: Dimens.iconMedium; color: AppTheme.blue }
                        Label {
                            Layout.fillWidth: true
                            text: "Current subscription allows for up to 100 photo selections per gallery."
                            font: AppTextStyle.rowCaption
                            color: AppTheme.blueInk
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                        }
                    }
                }

                GalleryShareWidget {
                    width: parent.width
                    visible: root.workspace !== null
                    kind: 2
                    controller: root.workspace
                }

                RowLayout {
                    width: parent.width
                    spacing: Dimens.gap12
                    Label {
                        objectName: "selectedImagesHeader"
                        Layout.fillWidth: true
                        text: "Selected Images (" + (root.selections ? root.selections.selectedImagesCount : 0) + ")"
                        font: AppTextStyle.panelTitle
                        color: AppTheme.textStrong
                        textFormat: Text.PlainText
                        Accessible.role: Accessible.Heading
                    }
                    RowButton {
                        objectName: "refreshSelections"
                        text: "Refresh Selections"
                        iconName: "refresh"
                        iconColor: AppTheme.primary
                        textColor: AppTheme.primary
                        radius: Dimens.radius
                        padding: Dimens.gap8
                        onClicked: root.selections.refreshSelections()
                    }
                }

                // The selection as the photo editors and spreadsheets want it.
                Flow {
                    objectName: "selectionExports"
                    width: parent.width
                    spacing: Dimens.gap8
                    visible: !noSelections.visible
                    Repeater {
                        model: [
                            { name: "copyForLightroom", label: "Copy for Lightroom", icon: "content_copy", format: "lightroom" },
                            { name: "copyForCaptureOne", label: "Copy for Capture One", icon: "content_copy", format: "captureone" },
                            { name: "copyAsFileList", label: "Copy as file list", icon: "list", format: "list" },
                            { name: "exportCsv", label: "Export CSV", icon: "table_chart", format: "csv" }
                        ]
                        delegate: RowButton {
                            required property var modelData
                            objectName: modelData.name
                            text: modelData.label
                            iconName: modelData.icon
                            iconColor: AppTheme.primary
                            textColor: AppTheme.primary
                            radius: Dimens.radius
                            padding: Dimens.gap8
                            onClicked: modelData.format === "csv"
                                       ? root.selections.exportCsv()
                                       : root.selections.copySelectionAs(modelData.format)
                        }
                    }
                }

                Label {
                    objectName: "selectionsIncomplete"
                    width: parent.width
                    visible: root.selections ? root.selections.isIncomplete : false
                    text: "Not every selection could be loaded; the list below may be incomplete. Use \"Refresh Selections\" to try again."
                    font: AppTextStyle.rowCaption
                    color: AppTheme.redDark
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                }

                ThumbnailGrid {
                    id: grid
                    objectName: "selectedImagesGrid"
                    width: parent.width
                    visible: !noSelections.visible
                    // Part of the page: the page scrolls, not the grid.
                    height: visible ? contentHeight : 0
                    interactive: false
                    model: root.selections ? root.selections.selectedImages : null
                    maxTileWidth: 150
                    tileSpacing: Dimens.gap10
                    tileRadius: Dimens.radius
                    accessibleName: "Selected Images"

                    delegate: ThumbnailTile {
                        required property string fileName
                        required property string smallUrl
                        source: Utils.imageSource(smallUrl)
                        name: fileName
                        badgeNumber: index + 1
                    }
                }

                ColumnLayout {
                    id: noSelections
                    objectName: "noSelections"
                    width: parent.width
                    // The model's count follows the data at once; the view's own count
                    // only after its next layout pass.
                    visible: !root.selections || root.selections.selectedImages.count === 0
                    spacing: Dimens.gap8
                    Item { Layout.preferredHeight: Dimens.gap12 }
                    MaterialIcon {
                        Layout.alignment: Qt.AlignHCenter
                        name: "photo_library"
                        size: Dimens.iconHuge
                        color: AppTheme.textFaint
                    }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        text: "No images have been selected yet"
                        font: AppTextStyle.rowTitle
                        color: AppTheme.textMuted
                        textFormat: Text.PlainText
                    }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: "Share the selection URL with clients to allow them to select their favorite photos."
                        font: AppTextStyle.rowCaption
                        color: AppTheme.textMuted
                        wrapMode: Text.WordWrap
                        textFormat: Text.PlainText
                    }
                    Item { Layout.preferredHeight: Dimens.gap12 }
                }

                TintedPanel {
                    objectName: "findSelectionsPanel"
                    width: parent.width
                    title: "Find Selections in System"
                    iconName: "folder_open"
                    fillColor: AppTheme.greenPale
                    borderColor: AppTheme.greenBorder
                    iconColor: AppTheme.green
                    iconFill: AppTheme.greenPale
                    titleColor: AppTheme.greenInk

                    Label {
                        Layout.fillWidth: true
                        text: "If the original images are on this system, you can find and copy them directly to a new location. Otherwise, you can download all selected images to a directory of your choice."
                        font: AppTextStyle.rowCaption
                        color: AppTheme.textOnSurface
                        wrapMode: Text.WordWrap
                        textFormat: Text.PlainText
                    }
                    RowLayout {
                        spacing: Dimens.gap12
                        AppButton {
                            objectName: "findInSystem"
                            text: "Find in System"
                            iconName: "search"
                            color: AppTheme.green
                            onClicked: root.selections.findInSystem()
                        }
                        AppButton {
                            objectName: "downloadAll"
                            text: "Download All"
                            iconName: "download"
                            color: AppTheme.blue
                            onClicked: root.selections.downloadAllSelected()
                        }
                    }
                    SwitchRow {
                        label: "Search sub-folders"
                        caption: "Also look in every folder inside the chosen one, such as a card dump"
                        switchName: "searchSubfolders"
                        accentColor: AppTheme.green
                        checked: root.selections ? root.selections.searchSubfolders : false
                        onToggled: root.selections.searchSubfolders = !checked
                    }
                    SwitchRow {
                        label: "Match by name without extension"
                        caption: "IMG_0001.jpg also finds IMG_0001.CR2 or IMG_0001.tif"
                        switchName: "matchWithoutExtension"
                        accentColor: AppTheme.green
                        checked: root.selections ? root.selections.matchWithoutExtension : false
                        onToggled: root.selections.matchWithoutExtension = !checked
                    }
                    SwitchRow {
                        label: "Also copy companion files"
                        caption: "RAW files (.CR2, .CR3, .NEF, .ARW, .RAF, .ORF, .RW2, .DNG...) and .XMP sidecars with the same name"
                        switchName: "includeCompanions"
                        accentColor: AppTheme.green
                        checked: root.selections ? root.selections.includeCompanions : false
                        onToggled: root.selections.includeCompanions = !checked
                    }

                    // What the last find-and-copy could not settle.
                    ColumnLayout {
                        objectName: "findReport"
                        Layout.fillWidth: true
                        visible: root.selections ? root.selections.hasFindReport : false
                        spacing: Dimens.gap8
                        Divider { Layout.fillWidth: true }
                        Label {
                            objectName: "findReportSummary"
                            Layout.fillWidth: true
                            text: !root.selections ? ""
                                  : root.selections.notFoundNames.length === 0
                                    ? "Every selected file was found."
                                    : "Not found (" + root.selections.notFoundNames.length + "):"
                            font: AppTextStyle.rowTitle
                            color: root.selections && root.selections.notFoundNames.length > 0
                                   ? AppTheme.redDark : AppTheme.greenInk
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                            Accessible.role: Accessible.Heading
                        }
                        Label {
                            objectName: "notFoundNames"
                            Layout.fillWidth: true
                            visible: text.length > 0
                            text: root.selections ? root.selections.notFoundNames.join(", ") : ""
                            font: AppTextStyle.rowCaption
                            color: AppTheme.textOnSurface
                            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                            textFormat: Text.PlainText
                        }
                        Label {
                            Layout.fillWidth: true
                            visible: ambiguousList.text.length > 0
                            text: "Several files matched (the newest was taken):"
                            font: AppTextStyle.rowTitle
                            color: AppTheme.textOnSurface
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                            Accessible.role: Accessible.Heading
                        }
                        Label {
                            id: ambiguousList
                            objectName: "ambiguousMatches"
                            Layout.fillWidth: true
                            visible: text.length > 0
                            text: root.selections ? root.selections.ambiguousLines.join("\n") : ""
                            font: AppTextStyle.rowCaption
                            color: AppTheme.textOnSurface
                            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                            textFormat: Text.PlainText
                        }
                        RowLayout {
                            spacing: Dimens.gap8
                            AppTextButton {
                                objectName: "copyNotFoundNames"
                                visible: root.selections ? root.selections.notFoundNames.length > 0 : false
                                text: "Copy missing names"
                                onClicked: root.selections.copyNotFoundNames()
                            }
                            AppTextButton {
                                objectName: "dismissFindReport"
                                text: "Dismiss"
                                onClicked: root.selections.dismissFindReport()
                            }
                        }
                    }
                }
            }
        }
    }
}
