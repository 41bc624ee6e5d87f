import QtQuick
import Pivra
import QtQuick.Controls

// A section title of the details page.
Label {
    topPadding: Dimens.h(16)
    bottomPadding: Dimens.h(16)
    font: AppTextStyle.titleLarge
    color: AppTheme.black
    textFormat: Text.PlainText
    Accessible.role: Accessible.Heading
}
