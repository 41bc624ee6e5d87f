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

    header: ToolBar {
        height: Math.max(48, Dimens.h(56))
        background: Rectangle { color: AppTheme.appBar }
        ToolButton {
            objectName: "formBackButton"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: "Back"
            Accessible.onPressAction: clicked()
            onClicked: Navigator.back()
            contentItem: MaterialIcon { name: "arrow_back"; color: AppTheme.black }
        }
        Label {
            anchors.centerIn: parent
            text: root.editing ? "Edit Project" : "Create New Project"
            font: AppTextStyle.headline6
            color: AppTheme.black
            textFormat: Text.PlainText
            Accessible.role: Accessible.Heading
        }
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        Item {
            width: scroll.availableWidth
            implicitHeight: form.implicitHeight + 32
            ProjectFormWidget {
                id: form
                controller: root.controller
                width: Math.min(1000, parent.width - 32)
                x: (parent.width - width) / 2
                y: 16
            }
        }
    }
}
