import QtQuick
import Pivra
import QtQuick.Controls

// The scrolling area of one billing section, with the page's margins around its content.
ScrollView {
    id: root
    default property alias content: column.data

    clip: true
    contentWidth: availableWidth
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

    Column {
        id: column
        x: Dimens.gap24
        width: root.availableWidth - 2 * Dimens.gap24
        topPadding: Dimens.gap24
        bottomPadding: Dimens.gap24
    }
}
