import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The overview: three figures, the business summary, and the ways to the details and the
// branding sections.
Item {
    id: root
    objectName: "businessOverviewView"
    required property BusinessController screen
    required property BusinessDetailsController controller

    BusinessReadState {
        anchors.fill: parent
        controller: root.controller
    }

    component Figure: CardSurface {
        id: figure
        property string iconName
        property color tint
        property string value
        property string caption
        Layout.fillWidth: true
        implicitHeight: figureColumn.implicitHeight + 2 * Dimens.gap16
        color: AppTheme.alpha(tint, 0.06)
        border.color: AppTheme.alpha(tint, 0.25)
        Accessible.role: Accessible.StaticText
        Accessible.name: caption + ": " + value

        ColumnLayout {
            id: figureColumn
            anchors.centerIn: parent
            spacing: Dimens.gap8
            IconBadge {
                Layout.alignment: Qt.AlignHCenter
                iconName: figure.iconName
                color: figure.tint
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: figure.value
                font: AppTextStyle.statCount
                color: figure.tint
                textFormat: Text.PlainText
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: figure.caption
                font: AppTextStyle.body2
                color: AppTheme.textMuted
                textFormat: Text.PlainText
            }
        }
    }

    component SummaryRow: RowLayout {
        id: summaryRow
        property string label
        property string value
        property int lines: 2
        Layout.fillWidth: true
        spacing: Dimens.gap16
        Label {
            Layout.preferredWidth: 170
            Layout.alignment: Qt.AlignTop
            text: summaryRow.label
            font: AppTextStyle.titleSmall
            color: AppTheme.textMuted
            textFormat: Text.PlainText
        }
        Label {
            objectName: summaryRow.objectName + "Value"
            Layout.fillWidth: true
            text: summaryRow.value.length > 0 ? summaryRow.value : "Not set"
            font: AppTextStyle.body2
            color: summaryRow.value.length > 0 ? AppTheme.textOnSurface : AppTheme.grey
            wrapMode: Text.Wrap
            maximumLineCount: summaryRow.lines
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }

    Flickable {
        anchors.fill: parent
        visible: root.controller && root.controller.isLoading === false && root.controller.loadError.length === 0
        contentHeight: content.implicitHeight + 2 * Dimens.gap24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: Dimens.gap24
            y: Dimens.gap24
            width: parent.width - 2 * Dimens.gap24
            spacing: 0

            AppCard {
                Layout.fillWidth: true
                heading: "Business Overview"
                iconName: "space_dashboard"
                headingName: "businessOverviewTitle"

                RowLayout {
                    width: parent.width
                    spacing: Dimens.gap16
                    Figure {
                        objectName: "figureTeamMembers"
                        iconName: "people"
                        tint: AppTheme.blue
                        value: String(root.controller.memberCount)
                        caption: "Team Members"
                    }
                    // The account's projects and plan are not part of the business record.
                    Figure {
                        iconName: "folder"
                        tint: AppTheme.green
                        value: "0"
                        caption: "Active Projects"
                    }
                    Figure {
                        iconName: "card_membership"
                        tint: AppTheme.purple
                        value: "Free"
                        caption: "Subscription"
                    }
                }

                Rectangle {
                    width: parent.width
                    implicitHeight: summary.implicitHeight + 2 * Dimens.gap16
                    radius: Dimens.radiusMedium
                    color: AppTheme.noteFill
                    border.color: AppTheme.outline

                    ColumnLayout {
                        id: summary
                        objectName: "businessSummary"
                        x: Dimens.gap16
                        y: Dimens.gap16
                        width: parent.width - 2 * Dimens.gap16
                        spacing: Dimens.gap12
                        Label {
                            text: "Business Summary"
                            font: AppTextStyle.titleMedium
                            color: AppTheme.textOnSurface
                            textFormat: Text.PlainText
                            Accessible.role: Accessible.Heading
                        }
                        SummaryRow { objectName: "summaryName"; label: "Business Name"; value: root.controller.businessName }
                        SummaryRow { objectName: "summaryEmail"; label: "Email"; value: root.controller.businessEmail }
                        SummaryRow { objectName: "summaryPhone"; label: "Phone"; value: root.controller.businessPhone }
                        SummaryRow { objectName: "summaryWebsite"; label: "Website"; value: root.controller.businessWebsite }
                        SummaryRow {
                            objectName: "summaryDescription"
                            visible: root.controller.businessDescription.length > 0
                            label: "Description"
                            value: root.controller.businessDescription
                            lines: 10
                        }
                    }
                }

                RowLayout {
                    width: parent.width
                    spacing: Dimens.gap12
                    AppButton {
                        objectName: "overviewEditDetails"
                        text: "Edit Details"
                        iconName: "edit"
                        onClicked: root.screen.onNavItemSelected(1)
                    }
                    AppButton {
                        objectName: "overviewManageBranding"
                        text: "Manage Branding"
                        iconName: "image"
                        color: AppTheme.secondary
                        onClicked: root.screen.onNavItemSelected(2)
                    }
                    Item { Layout.fillWidth: true }
                }
            }
        }
    }
}
