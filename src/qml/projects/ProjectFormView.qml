import QtQuick
import Pivra
import QtQuick.Controls

// The screen of "/project/create" and "/project/edit": an app bar and the form, centred and at
// most 1000 wide.
Page {
    id: root
    objectName: "projectFormView"
    required property ProjectFormController controller
    readonly property bool editing: controller ? controller.isEditMode : false

    background: Rectangle { color: AppTheme.windowBackground }

    header: ProjectAppBar {
        divider: false
        title: root.editing ? "Edit Project" : "Create New Project"
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        Item {
            width: scroll.availableWidth
            implicitHeight: form.implicitHeight + 2 * Dimens.gap16
            ProjectFormWidget {
                id: form
                controller: root.controller
                width: Math.min(1000, parent.width - 2 * Dimens.gap16)
                x: (parent.width - width) / 2
                y: Dimens.gap16
            }
        }
    }
}
