import QtQuick
import Pivra

// The outlined look of a text field: green when enabled or focused, grey when disabled, red
// while it shows an error.
Rectangle {
    required property Item owner
    property bool focused: false

    radius: Dimens.r(8)
    color: AppTheme.surface
    border.width: Math.max(1, Dimens.r(focused ? 2 : 1))
    border.color: owner.errorText && owner.errorText.length > 0 ? AppTheme.error
                : owner.enabled ? AppTheme.primary : AppTheme.grey
}
