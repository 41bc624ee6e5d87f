pragma Singleton
import QtQuick
import Pivra

// The colours of the billing statuses and usage levels, by the keys the controllers give.
QtObject {
    // Subscription status chips; a status this program does not know is grey.
    function subscriptionStatus(key) {
        switch (key) {
        case "active": return AppTheme.green
        case "canceled": return AppTheme.red
        case "pending": return AppTheme.orange
        case "trialing": return AppTheme.blue
        default: return AppTheme.grey
        }
    }
    function transactionStatus(key) {
        switch (key) {
        case "pending": return AppTheme.orange
        case "successful": return AppTheme.green
        case "failed": return AppTheme.red
        case "refunded": return AppTheme.blue
        default: return AppTheme.grey
        }
    }
    // Usage: green below 70 %, orange from 70, red from 90; a feature without a limit is green.
    function usageLevel(level) {
        switch (level) {
        case "warning": return AppTheme.orange
        case "critical": return AppTheme.red
        default: return AppTheme.green
        }
    }
}
