import QtQuick
import Pivra

// The outcome of a password change, at the bottom of the window: the shared notice in its soft
// tone, light green with a check on success, light red with an error sign on failure.
NoticePopup {
    id: root
    required property HomeController controller

    z: 902
    tone: "soft"
    shown: controller ? controller.passwordNoticeVisible : false
    kind: controller && controller.passwordNoticeSuccess ? "success" : "failure"
    title: controller ? controller.passwordNoticeTitle : ""
    message: controller ? controller.passwordNoticeMessage : ""
    cardName: "passwordNotice"
    titleName: "passwordNoticeTitle"
    messageName: "passwordNoticeMessage"
    onCloseRequested: if (root.controller) root.controller.hidePasswordNotice()
}
