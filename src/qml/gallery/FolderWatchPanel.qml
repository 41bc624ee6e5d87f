import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The gallery's folder watch: a way to start one, or the watched folder with what was sent,
// what waits, whether the folder is away, and what happened to single files.
TintedPanel {
    id: root
    objectName: "folderWatchPanel"
    required property GalleryFolderWatch watch

    title: watch.watching ? "Watching a folder" : "Live upload from a folder"
    iconName: watch.watching ? "visibility" : "folder_open"
    fillColor: AppTheme.greenPale
    borderColor: AppTheme.greenBorder
    iconColor: AppTheme.greenDark
    iconFill: AppTheme.greenLight
    titleColor: AppTheme.greenInk
    spacing: Dimens.gap8

    // --- not watching
    Label {
        Layout.fillWidth: true
        visible: !root.watch.watching
        text: "Every JPEG that lands in the folder is uploaded to this gallery once it is complete."
        font: AppTextStyle.rowCaption
        color: AppTheme.textMuted
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
    }
    RowLayout {
        Layout.fillWidth: true
        visible: !root.watch.watching
        spacing: Dimens.gap12
        AppButton {
            objectName: "watchFolderButton"
            text: "Watch a folder…"
            iconName: "create_new_folder"
            onClicked: root.watch.chooseFolder(subFolders.checked)
        }
        CheckBox {
            id: subFolders
            objectName: "includeSubFoldersCheck"
            text: "Include sub-folders"
            Material.accent: AppTheme.primary
            Accessible.name: text
            Accessible.onToggleAction: toggle()
            Accessible.onPressAction: toggle()
        }
        Item { Layout.fillWidth: true }
    }

    // --- watching
    Label {
        objectName: "watchedFolderText"
        Layout.fillWidth: true
        visible: root.watch.watching
        text: root.watch.folder + (root.watch.recursive ? "  (and its sub-folders)" : "")
        font: AppTextStyle.semiBold14
        color: AppTheme.textOnSurface
        elide: Text.ElideMiddle
        textFormat: Text.PlainText
    }
    RowLayout {
        Layout.fillWidth: true
        visible: root.watch.watching
        spacing: Dimens.gap8
        Chip {
            labelName: "watchSentChip"
            text: root.watch.sent + " sent"
            iconName: "cloud_done"
            color: AppTheme.greenDark
        }
        Chip {
            labelName: "watchWaitingChip"
            text: root.watch.waiting + " waiting"
            iconName: "schedule"
            color: AppTheme.blue
        }
        Chip {
            visible: root.watch.paused
            labelName: "watchPausedChip"
            text: "Paused"
            iconName: "pause_circle"
            color: AppTheme.orange
        }
        Item { Layout.fillWidth: true }
        AppTextButton {
            objectName: "stopWatchingButton"
            text: "Stop watching"
            textColor: AppTheme.redDark
            onClicked: root.watch.stopWatching()
        }
    }
    Label {
        objectName: "watchPausedText"
        Layout.fillWidth: true
        visible: root.watch.watching && root.watch.paused
        text: "The folder is not available (card removed or share unmounted). Watching goes on when it is back."
        font: AppTextStyle.rowCaption
        color: AppTheme.orangeInk
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
    }
    // What happened to single files, the latest three.
    Repeater {
        model: root.watch.watching ? root.watch.lines.slice(-3) : []
        delegate: Label {
            required property string modelData
            Layout.fillWidth: true
            text: modelData
            font: AppTextStyle.rowNote
            color: AppTheme.textMuted
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }
}
