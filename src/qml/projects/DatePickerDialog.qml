import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The date picker of the project form: a month at a time, days outside the allowed range
// disabled; OK takes the highlighted day.
DialogPanel {
    id: panel
    objectName: "datePickerDialog"
    required property DatePickerController picker

    property int year: picker ? picker.initialYear : 2025
    property int month: picker ? picker.initialMonth : 1 // 1-12
    // Set once: paging through the months does not move the chosen day.
    property int selectedYear: picker ? picker.initialYear : 2025
    property int selectedMonth: picker ? picker.initialMonth : 1
    property int selectedDay: picker ? picker.initialDay : 1
    readonly property color brand: AppTheme.primary
    readonly property var firstDate: picker ? picker.firstDate.split("-").map(Number) : [1900, 1, 1]
    readonly property var lastDate: picker ? picker.lastDate.split("-").map(Number) : [2100, 12, 31]

    function dismiss() { if (picker) picker.closePicker() }
    function monthKey(y, m) { return y * 12 + (m - 1) }
    function canGoBack() { return monthKey(year, month) > monthKey(firstDate[0], firstDate[1]) }
    function canGoForward() { return monthKey(year, month) < monthKey(lastDate[0], lastDate[1]) }
    function shift(delta) {
        const key = monthKey(year, month) + delta
        year = Math.floor(key / 12)
        month = key % 12 + 1
    }
    function selectedText() {
        return Qt.formatDate(new Date(selectedYear, selectedMonth - 1, selectedDay), "ddd, MMM d, yyyy")
    }

    Rectangle {
        width: parent.width + 2 * panel.horizontalPadding
        x: -panel.horizontalPadding
        height: header.implicitHeight + 2 * Dimens.gap16
        radius: Dimens.radiusDialog
        color: panel.brand
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: parent.radius; color: parent.color }
        Column {
            id: header
            x: Dimens.gap24
            y: Dimens.gap16
            spacing: Dimens.gap4
            Label {
                text: "Select date"
                color: AppTheme.alpha(AppTheme.white, 0.85)
                font: AppTextStyle.caption
                textFormat: Text.PlainText
            }
            Label {
                objectName: "datePickerSelection"
                text: panel.selectedText()
                color: AppTheme.white
                font: AppTextStyle.headline5
                textFormat: Text.PlainText
            }
        }
    }
    Item { width: 1; height: Dimens.gap8 }
    RowLayout {
        width: parent.width
        ToolButton {
            objectName: "previousMonth"
            enabled: panel.canGoBack()
            Accessible.name: "Previous month"
            Accessible.onPressAction: clicked()
            onClicked: panel.shift(-1)
            contentItem: MaterialIcon { name: "chevron_left"; color: parent.enabled ? AppTheme.textOnSurface : AppTheme.grey }
        }
        Label {
            objectName: "datePickerMonth"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: Qt.locale().standaloneMonthName(panel.month - 1) + " " + panel.year
            font: AppTextStyle.titleMedium
            color: AppTheme.black
            textFormat: Text.PlainText
        }
        ToolButton {
            objectName: "nextMonth"
            enabled: panel.canGoForward()
            Accessible.name: "Next month"
            Accessible.onPressAction: clicked()
            onClicked: panel.shift(1)
            contentItem: MaterialIcon { name: "chevron_right"; color: parent.enabled ? AppTheme.textOnSurface : AppTheme.grey }
        }
    }
    DayOfWeekRow {
        width: parent.width
        locale: grid.locale
        delegate: Label {
            required property string shortName
            text: shortName.charAt(0)
            horizontalAlignment: Text.AlignHCenter
            color: AppTheme.grey
            font: AppTextStyle.caption
        }
    }
    MonthGrid {
        id: grid
        objectName: "datePickerGrid"
        width: parent.width
        month: panel.month - 1
        year: panel.year
        locale: Qt.locale("en_US")
        delegate: AbstractButton {
            id: day
            required property var model
            readonly property int dayYear: model.year
            readonly property int dayMonth: model.month + 1
            readonly property int dayNumber: model.day
            readonly property bool inMonth: dayMonth === panel.month
            readonly property bool selectable: inMonth && panel.picker
                                               && panel.picker.isSelectable(dayYear, dayMonth, dayNumber)
            readonly property bool selected: dayYear === panel.selectedYear && dayMonth === panel.selectedMonth
                                             && dayNumber === panel.selectedDay
            implicitHeight: 36
            enabled: selectable
            opacity: inMonth ? 1 : 0
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: Qt.formatDate(new Date(dayYear, dayMonth - 1, dayNumber), "MMMM d, yyyy")
            Accessible.onPressAction: clicked()
            onClicked: {
                panel.selectedYear = dayYear
                panel.selectedMonth = dayMonth
                panel.selectedDay = dayNumber
            }
            background: Rectangle {
                anchors.centerIn: parent
                width: Math.min(parent.width, parent.height)
                height: width
                radius: width / 2
                color: day.selected ? panel.brand : AppTheme.transparent
                border.width: day.visualFocus ? 1 : 0
                border.color: panel.brand
            }
            contentItem: Label {
                text: day.dayNumber
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: day.selected ? AppTheme.white : day.selectable ? AppTheme.textOnSurface : AppTheme.textDisabled
                font: AppTextStyle.body2
            }
        }
    }
    Item { width: 1; height: 8 }
    RowLayout {
        width: parent.width
        Item { Layout.fillWidth: true }
        AppTextButton {
            objectName: "datePickerCancel"
            text: "Cancel"
            textColor: panel.brand
            onClicked: panel.picker.closePicker()
        }
        AppTextButton {
            objectName: "datePickerOk"
            text: "OK"
            textColor: panel.brand
            onClicked: panel.picker.confirm(panel.selectedYear, panel.selectedMonth, panel.selectedDay)
        }
    }
    Item { width: 1; height: 12 }
}
