import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// A table: a row of column headings, one line per row of the model, and a pager beneath it for
// lists the service hands out a page at a time. The table shows what it is given; the paging
// state (page, pageCount, canLoadMore, loading) belongs to the screen's controller, which answers
// pageRequested and loadMoreRequested.
// - columns: a list of { title, role, width (share of the line, default 1), align ("left",
//   "center", "right"), cell (optional Component whose root declares `property var value` and
//   `property var row`; it replaces the plain text, e.g. a Chip for a status) }
// - model: the rows (a list model, or an array of objects); column `role` names the value
// - emptyText: shown when there are no rows
// - loading: a progress indicator in the pager (and in place of the empty text)
// - pager: "none", "pages" (previous / "Page X of Y" / next) or "loadMore" (a "Load More" button
//   while canLoadMore)
// - page (1-based), pageCount; canLoadMore
// - rowHeight; rowClicked(row); pageRequested(page); loadMoreRequested()
// The line area is a list view: give the table a height and it scrolls, or leave it at its
// implicit height and every line is built.
Item {
    id: root
    property var columns: []
    property var model
    property string emptyText: "Nothing to show."
    property bool loading: false
    property string pager: "none"
    property int page: 1
    property int pageCount: 1
    property bool canLoadMore: false
    property real rowHeight: 48
    property string accessibleName
    signal rowClicked(int row)
    signal pageRequested(int page)
    signal loadMoreRequested()

    readonly property real totalShare: {
        let total = 0
        for (let i = 0; i < columns.length; ++i)
            total += columns[i].width !== undefined ? columns[i].width : 1
        return Math.max(1, total)
    }
    readonly property string pageText: "Page " + page + " of " + Math.max(1, pageCount)

    function shareOf(column) { return (column.width !== undefined ? column.width : 1) / totalShare }
    function alignmentOf(column) {
        return column.align === "right" ? Text.AlignRight
             : column.align === "center" ? Text.AlignHCenter : Text.AlignLeft
    }
    // The value under `role` of a model row (list models expose roles, arrays their objects).
    function valueOf(row, role) {
        if (!row)
            return undefined
        if (row[role] !== undefined)
            return row[role]
        return row.modelData ? row.modelData[role] : undefined
    }
    function textOf(value) { return value === undefined || value === null ? "" : String(value) }

    implicitWidth: 400
    implicitHeight: header.height + Math.max(lines.contentHeight, lines.count === 0 ? empty.implicitHeight : 0)
                    + (pagerRow.visible ? pagerRow.implicitHeight : 0)
    Accessible.role: Accessible.Table
    Accessible.name: accessibleName

    Rectangle {
        id: header
        width: parent.width
        height: Math.max(40, headingRow.implicitHeight + Dimens.gap16)
        color: AppTheme.panelFill
        radius: Dimens.radius
        Row {
            id: headingRow
            anchors.verticalCenter: parent.verticalCenter
            x: Dimens.gap12
            width: parent.width - 2 * Dimens.gap12
            Repeater {
                model: root.columns
                delegate: Label {
                    required property var modelData
                    width: headingRow.width * root.shareOf(modelData)
                    text: modelData.title || ""
                    font: AppTextStyle.titleSmall
                    color: AppTheme.textMuted
                    horizontalAlignment: root.alignmentOf(modelData)
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    Accessible.role: Accessible.ColumnHeader
                    Accessible.name: text
                }
            }
        }
    }

    ListView {
        id: lines
        objectName: "tableLines"
        anchors.top: header.bottom
        anchors.bottom: pagerRow.visible ? pagerRow.top : parent.bottom
        width: parent.width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.model
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: AbstractButton {
            id: line
            objectName: "tableRow"
            required property var model
            required property int index
            readonly property var rowData: model

            width: lines.width
            height: root.rowHeight
            hoverEnabled: true
            Accessible.role: Accessible.Row
            Accessible.name: {
                const parts = []
                for (let i = 0; i < root.columns.length; ++i)
                    parts.push(root.textOf(root.valueOf(line.rowData, root.columns[i].role)))
                return parts.join(", ")
            }
            Accessible.onPressAction: clicked()
            onClicked: root.rowClicked(index)

            background: Rectangle {
                color: line.hovered ? AppTheme.hoverTintLight : AppTheme.transparent
                Divider {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    color: AppTheme.dividerLight
                }
            }
            contentItem: Row {
                id: cells
                leftPadding: Dimens.gap12
                rightPadding: Dimens.gap12
                Repeater {
                    model: root.columns
                    delegate: Item {
                        id: cell
                        required property var modelData
                        readonly property var value: root.valueOf(line.rowData, modelData.role)
                        width: (line.width - 2 * Dimens.gap12) * root.shareOf(modelData)
                        height: line.height

                        Label {
                            objectName: "tableCell"
                            visible: !cell.modelData.cell
                            anchors.fill: parent
                            text: root.textOf(cell.value)
                            font: AppTextStyle.body2
                            color: AppTheme.textOnSurface
                            horizontalAlignment: root.alignmentOf(cell.modelData)
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                        }
                        Loader {
                            id: custom
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.left: cell.modelData.align === "right" ? undefined : parent.left
                            anchors.right: cell.modelData.align === "right" ? parent.right : undefined
                            active: !!cell.modelData.cell
                            sourceComponent: cell.modelData.cell || null
                        }
                        Binding {
                            target: custom.item
                            property: "value"
                            value: cell.value
                            when: custom.item !== null
                        }
                        Binding {
                            target: custom.item
                            property: "row"
                            value: line.rowData
                            when: custom.item !== null
                        }
                    }
                }
            }
        }
    }

    Label {
        id: empty
        objectName: "tableEmpty"
        anchors.top: header.bottom
        width: parent.width
        visible: lines.count === 0 && !root.loading
        topPadding: Dimens.gap24
        bottomPadding: Dimens.gap24
        text: root.emptyText
        font: AppTextStyle.body1
        color: AppTheme.grey
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }

    RowLayout {
        id: pagerRow
        objectName: "tablePager"
        anchors.bottom: parent.bottom
        width: parent.width
        visible: root.pager !== "none"
        spacing: Dimens.gap8

        Item { Layout.fillWidth: true }
        AppIconButton {
            objectName: "previousPageButton"
            visible: root.pager === "pages"
            text: "Previous page"
            iconName: "chevron_left"
            enabled: root.page > 1 && !root.loading
            iconColor: enabled ? AppTheme.textOnSurface : AppTheme.textDisabled
            onClicked: root.pageRequested(root.page - 1)
        }
        Label {
            objectName: "pageLabel"
            visible: root.pager === "pages"
            text: root.pageText
            font: AppTextStyle.body2
            color: AppTheme.textOnSurface
            textFormat: Text.PlainText
        }
        AppIconButton {
            objectName: "nextPageButton"
            visible: root.pager === "pages"
            text: "Next page"
            iconName: "chevron_right"
            enabled: root.page < root.pageCount && !root.loading
            iconColor: enabled ? AppTheme.textOnSurface : AppTheme.textDisabled
            onClicked: root.pageRequested(root.page + 1)
        }
        AppTextButton {
            objectName: "loadMoreButton"
            visible: root.pager === "loadMore" && root.canLoadMore && !root.loading
            text: "Load More"
            onClicked: root.loadMoreRequested()
        }
        BusyIndicator {
            objectName: "tableLoading"
            visible: root.loading
            running: visible
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            Material.accent: AppTheme.primary
            Accessible.name: "Loading"
        }
        Item { Layout.fillWidth: true; visible: root.pager === "loadMore" }
    }
}
