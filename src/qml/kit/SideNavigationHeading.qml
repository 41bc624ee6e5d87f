import QtQuick
import Pivra
import QtQuick.Controls

// A section heading of a SideNavigation: small grey capitals with wide letter spacing, shown only
// while the navigation is labelled. `text` is the heading; topPadding may be changed.
Label {
    visible: Dimens.wideLayout
    leftPadding: Dimens.gap12
    topPadding: Dimens.gap8
    bottomPadding: Dimens.gap4
    color: AppTheme.grey
    font: AppTextStyle.sectionHeading
    textFormat: Text.PlainText
    Accessible.role: Accessible.Heading
}
