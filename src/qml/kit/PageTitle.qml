import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The title of a page section, underlined by a 2-pixel rule, with the gap the section's first
// card keeps below it. Use it in a ColumnLayout; `text` is the title.
ColumnLayout {
    id: root
    property string text

    Layout.fillWidth: true
    spacing: 0

    Label {
        text: root.text
        font: AppTextStyle.titleExtraLarge
        color: AppTheme.black
        textFormat: Text.PlainText
        Accessible.role: Accessible.Heading
    }
    Item { Layout.preferredHeight: Dimens.h(12) }
    Divider { thickness: 2 }
    Item { Layout.preferredHeight: Dimens.h(20) }
}
