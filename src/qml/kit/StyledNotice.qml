import QtQuick
import Pivra

// The styled notice (success, failure, warning): a card in the kind's colour with its icon, the
// title and the message, floating near the bottom of the window above everything.
NoticePopup {
    shown: Notifier.noticeVisible
    title: Notifier.noticeTitle
    message: Notifier.noticeMessage
    kind: Notifier.noticeKind
    color: Notifier.noticeColor
    cardName: "styledNotice"
    titleName: "noticeTitle"
    messageName: "noticeMessage"
    onCloseRequested: Notifier.hideNotice()
}
