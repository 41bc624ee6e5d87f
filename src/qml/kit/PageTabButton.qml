import QtQuick
import QtQuick.Templates as T

// A button that screen readers announce as a page tab, for the entries of a navigation. Qt
// reports a Controls button's own role whatever Accessible.role says, and a tab button's is the
// page tab. It is not checkable: the navigation says which entry is chosen (set
// Accessible.selected). Like any button it needs `Accessible.onPressAction` to be pressed by a
// screen reader.
T.TabButton {
    checkable: false
    autoExclusive: false
}
