import QtQuick
import Pivra
import QtQuick.Controls
import QtQuick.Layouts

// The business: its logo, name and team size, and three quick figures.
HomeCard {
    id: root
    objectName: "businessInfoCard"
    required property dashboardInfo info

    padding: Dimens.w(16)
    spacing: Dimens.h(16)

    RowLayout {
        Layout.fillWidth: true
        spacing: Dimens.w(16)

        Rectangle {
            id: logoBox
            Layout.preferredWidth: Dimens.r(60)
            Layout.preferredHeight: Dimens.r(60)
            radius: Dimens.r(12)
            color: AppTheme.placeholderFill

            ImageWidget {
                objectName: "businessLogo"
                anchors.fill: parent
                visible: root.info.businessLogo.length > 0
                url: root.info.businessLogo
                radius: logoBox.radius
                Accessible.role: Accessible.Graphic
                Accessible.name: "Business logo"
            }
            MaterialIcon {
                anchors.centerIn: parent
                visible: root.info.businessLogo.length === 0
                name: "business"
                size: Dimens.r(30)
                color: AppTheme.primary
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Dimens.h(6)
            Label {
                objectName: "businessName"
                Layout.fillWidth: true
                text: root.info.businessName
                font: AppTextStyle.titleLarge
                color: AppTheme.black
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            RowLayout {
                spacing: Dimens.w(6)
                MaterialIcon {
                    name: "people"
                    size: Dimens.sp(18)
                    color: AppTheme.grey
                }
                Label {
                    objectName: "teamMembers"
                    text: root.info.teamMembers
                    font: AppTextStyle.body2
                    color: AppTheme.textOnSurface
                    textFormat: Text.PlainText
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Dimens.w(12)

        Repeater {
            model: [
                { key: "events", label: "Events", icon: "event", value: root.info.events },
                { key: "photos", label: "Photos", icon: "photo_library", value: root.info.photos },
                { key: "galleries", label: "Galleries", icon: "collections", value: root.info.galleries }
            ]
            delegate: Rectangle {
                required property var modelData
                objectName: "quickStat_" + modelData.key
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: stat.implicitHeight + Dimens.h(12) * 2
                radius: Dimens.r(12)
                color: AppTheme.fieldFill
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.label + ": " + modelData.value

                RowLayout {
                    id: stat
                    anchors.fill: parent
                    anchors.leftMargin: Dimens.w(12)
                    anchors.rightMargin: Dimens.w(12)
                    spacing: Dimens.w(10)
                    MaterialIcon {
                        name: modelData.icon
                        size: Dimens.sp(22)
                        color: AppTheme.primary
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            objectName: "quickStatValue"
                            Layout.fillWidth: true
                            text: modelData.value
                            font: AppTextStyle.titleMedium
                            color: AppTheme.black
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                        }
                        Label {
                            Layout.fillWidth: true
                            text: modelData.label
                            font: AppTextStyle.caption
                            color: AppTheme.grey
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                        }
                    }
                }
            }
        }
    }
    Item { Layout.fillHeight: true }
}
