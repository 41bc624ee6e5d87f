import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The payment history: a table of ten transactions a page, the pager under it, the details of
// the transaction whose row was chosen, and "Refresh Transactions".
ColumnLayout {
    id: root
    objectName: "transactionsView"
    required property TransactionController controller

    readonly property bool loading: controller ? controller.isLoading : true
    readonly property int rowCount: controller ? controller.transactions.count : 0
    readonly property bool failed: controller ? controller.loadFailed : false

    spacing: 0

    component TypeCell: MaterialIcon {
        property var value
        property var row
        name: value === "refund" ? "reply" : value === "credit" ? "credit_card" : "payment"
        color: value === "payment" ? AppTheme.blue : AppTheme.green
        size: Dimens.icon
    }
    component TwoLineCell: Column {
        property var value
        property var row
        property string secondLine
        property font firstFont: AppTextStyle.body2
        Label {
            text: parent.value || ""
            font: parent.firstFont
            color: AppTheme.textStrong
            textFormat: Text.PlainText
        }
        Label {
            text: parent.secondLine
            font: AppTextStyle.small
            color: AppTheme.textMuted
            textFormat: Text.PlainText
        }
    }
    component AmountCell: Label {
        property var value
        property var row
        text: value || ""
        font: AppTextStyle.subtitle2
        color: row && row.type === "refund" ? AppTheme.green : AppTheme.textStrong
        textFormat: Text.PlainText
    }
    component StatusCell: Chip {
        property var value
        property var row
        text: value || ""
        color: BillingColors.transactionStatus(row ? row.status : "")
        style: "tinted"
    }
    component ChevronCell: MaterialIcon {
        property var value
        property var row
        name: "chevron_right"
        color: AppTheme.grey
        size: Dimens.icon
    }
    component DetailLine: RowLayout {
        property string label
        property string value
        Layout.fillWidth: true
        Label {
            Layout.preferredWidth: Math.max(140, Dimens.w(160))
            text: parent.label + ":"
            font: AppTextStyle.body2
            color: AppTheme.textMuted
            textFormat: Text.PlainText
        }
        Label {
            Layout.fillWidth: true
            text: parent.value
            font: AppTextStyle.subtitle2
            color: AppTheme.textStrong
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
    }

    PageTitle { text: "Transaction History" }
    Label {
        Layout.topMargin: -Dimens.gap12
        Layout.bottomMargin: Dimens.gap16
        text: "View your billing and payment history."
        font: AppTextStyle.body2
        color: AppTheme.textMuted
        textFormat: Text.PlainText
    }

    LoadingWidget {
        objectName: "transactionsLoading"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: Dimens.gap24
        visible: root.loading
    }

    AppCard {
        objectName: "transactionDetails"
        Layout.fillWidth: true
        Layout.bottomMargin: Dimens.gap16
        visible: !root.loading && root.controller && root.controller.hasSelectedTransaction
        heading: "Transaction Details"
        iconName: "receipt_long"
        actions: AppIconButton {
            objectName: "closeTransactionDetails"
            text: "Close details"
            iconName: "close"
            onClicked: root.controller.closeTransactionDetails()
        }
        ColumnLayout {
            readonly property var details: root.controller ? root.controller.selectedTransaction : null
            width: parent.width
            spacing: Dimens.gap6
            DetailLine { label: "Transaction ID"; value: parent.details ? parent.details.id : "" }
            DetailLine { label: "Invoice"; value: parent.details ? parent.details.invoiceNumber : "" }
            DetailLine {
                label: "Date"
                value: parent.details ? parent.details.dateText + " " + parent.details.timeText : ""
            }
            DetailLine { label: "Amount"; value: parent.details ? parent.details.amountText : "" }
            DetailLine {
                label: "Type"
                value: parent.details ? parent.details.typeText + ", " + parent.details.statusText : ""
            }
            DetailLine { label: "Payment Method"; value: parent.details ? parent.details.paymentMethod : "" }
            DetailLine {
                label: "Provider Reference"
                value: parent.details ? parent.details.providerTransactionId : ""
            }
            DetailLine { label: "Description"; value: parent.details ? parent.details.description : "" }
        }
    }

    BillingEmptyState {
        objectName: "noTransactions"
        Layout.fillWidth: true
        visible: !root.loading && root.rowCount === 0
        emptyIcon: "receipt"
        title: root.failed ? "Transactions Not Loaded" : "No Transactions"
        message: root.failed ? "Your transaction history could not be loaded. Please try again."
                             : "You don't have any transactions yet."
    }

    AppCard {
        objectName: "transactionsCard"
        Layout.fillWidth: true
        visible: !root.loading && root.rowCount > 0
        padding: Dimens.gap8

        DataTable {
            id: table
            objectName: "transactionsTable"
            width: parent.width
            accessibleName: "Transaction History"
            rowHeight: 56
            model: root.controller ? root.controller.transactions : null
            loading: root.controller ? root.controller.isLoadingMore : false
            pager: root.controller && root.controller.totalPages > 1 ? "pages" : "none"
            page: root.controller ? root.controller.currentPage : 1
            pageCount: root.controller ? root.controller.totalPages : 1
            columns: [
                { title: "", role: "type", width: 0.35, cell: typeCell },
                { title: "Transaction ID", role: "shortId", width: 2, cell: idCell },
                { title: "Date", role: "dateText", width: 1, cell: dateCell },
                { title: "Amount", role: "amountText", width: 1, cell: amountCell },
                { title: "Type", role: "typeText", width: 1 },
                { title: "Status", role: "statusText", width: 1, cell: statusCell },
                { title: "", role: "transactionId", width: 0.35, cell: chevronCell }
            ]
            onRowClicked: (row) => root.controller.requestTransactionDetailsAt(row)
            // Back goes to the first page; forward appends the next page to the table.
            onPageRequested: (requested) => {
                if (requested < page)
                    root.controller.requestRefresh()
                else
                    root.controller.requestNextPage()
            }

            Component { id: typeCell; TypeCell {} }
            Component {
                id: idCell
                TwoLineCell { secondLine: row ? row.invoiceNumber : "" }
            }
            Component {
                id: dateCell
                TwoLineCell { secondLine: row ? row.timeText : "" }
            }
            Component { id: amountCell; AmountCell {} }
            Component { id: statusCell; StatusCell {} }
            Component { id: chevronCell; ChevronCell {} }
        }
    }

    RowButton {
        objectName: "refreshTransactionsButton"
        Layout.topMargin: Dimens.gap16
        Layout.alignment: Qt.AlignHCenter
        visible: !root.loading
        text: "Refresh Transactions"
        iconName: "refresh"
        iconColor: AppTheme.primary
        textColor: AppTheme.primary
        borderColor: AppTheme.primary
        borderWidth: 1
        radius: Dimens.radius
        centered: true
        leftPadding: Dimens.gap16
        rightPadding: Dimens.gap16
        onClicked: root.controller.requestRefresh()
    }
}
