pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Controls

// One IPTV profile: name, type, status, what it imported, when it last synchronised, and
// its actions.
SvCard {
    id: card

    required property string uuid
    required property string name
    required property string typeLabel
    required property bool active
    required property string statusLabel
    required property bool isDefault
    required property string channelCount
    required property string movieCount
    required property string seriesCount
    required property string lastSync
    required property string importText
    required property bool isOpen
    required property string guideText
    required property bool guideMissing

    signal openClicked()
    signal refreshClicked()
    signal setDefaultClicked()
    signal deleteClicked()
    signal editClicked()
    signal guideClicked()

    readonly property color green: "#2E9D5B"
    readonly property color grey: "#8A8F98"

    component Statistic: Column {
        id: stat

        property string value
        property string caption

        spacing: 2

        Text {
            width: stat.width
            textFormat: Text.PlainText
            text: stat.value
            color: App.theme.textColor
            font.pixelSize: 22 * App.textScale
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            width: stat.width
            textFormat: Text.PlainText
            text: stat.caption
            color: App.theme.mutedColor
            font.pixelSize: 12 * App.textScale
            horizontalAlignment: Text.AlignHCenter
        }
    }

    padding: 18

    ColumnLayout {
        anchors.fill: parent
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 14

            Rectangle {
                implicitWidth: 48
                implicitHeight: 48
                radius: 24
                color: Qt.rgba(App.theme.primary.r, App.theme.primary.g, App.theme.primary.b, 0.14)

                SvIcon {
                    anchors.centerIn: parent
                    name: "tv"
                    size: 22
                    color: App.theme.primary
                }
            }
            ColumnLayout {
                // Takes what the icon and the status chip leave, however long the name: a
                // long name is elided rather than pushing the chip out of the card.
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                spacing: 3

                RowLayout {
                    id: nameRow

                    Layout.fillWidth: true
                    spacing: 8

                    Text {
                        objectName: "profileName"
                        // As wide as the name, less only when the row has not the room (then
                        // elided): the badge keeps its place after it.
                        Layout.preferredWidth: implicitWidth
                        Layout.maximumWidth: Math.max(40, nameRow.width - (defaultBadge.visible ? defaultBadge.width + nameRow.spacing : 0))
                        textFormat: Text.PlainText
                        text: card.name
                        color: App.theme.textColor
                        font.pixelSize: 17 * App.textScale
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        horizontalAlignment: Text.AlignLeft
                    }
                    Rectangle {
                        id: defaultBadge

                        objectName: "defaultBadge"
                        visible: card.isDefault
                        implicitWidth: badgeText.implicitWidth + 14
                        implicitHeight: badgeText.implicitHeight + 4
                        radius: height / 2
                        color: Qt.rgba(App.theme.primary.r, App.theme.primary.g, App.theme.primary.b, 0.16)

                        Text {
                            id: badgeText

                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: qsTr("Default")
                            color: App.theme.primary
                            font.pixelSize: 11 * App.textScale
                            font.weight: Font.Bold
                        }
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                }
                Text {
                    objectName: "typeLabel"
                    textFormat: Text.PlainText
                    text: card.typeLabel
                    color: App.theme.mutedColor
                    font.pixelSize: 13 * App.textScale
                    horizontalAlignment: Text.AlignLeft
                }
            }
            Rectangle {
                objectName: "statusChip"
                // Says which profile is open; of the others only one that cannot be used.
                visible: card.isOpen || !card.active
                Layout.alignment: Qt.AlignTop
                implicitWidth: statusText.implicitWidth + 20
                implicitHeight: statusText.implicitHeight + 8
                radius: height / 2
                readonly property color tone: card.isOpen ? App.theme.primary : card.active ? card.green : card.grey
                color: Qt.rgba(tone.r, tone.g, tone.b, 0.16)
                border.width: 1
                border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.5)

                Text {
                    id: statusText

                    objectName: "statusText"
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: card.isOpen ? qsTr("Open now") : card.statusLabel
                    color: parent.tone
                    font.pixelSize: 12 * App.textScale
                    font.weight: Font.DemiBold
                }
            }
        }

        // Three columns of equal width: a number over its caption, in reading order.
        Row {
            Layout.fillWidth: true

            Statistic {
                width: parent.width / 3
                value: card.channelCount
                caption: qsTr("Channels")
            }
            Statistic {
                width: parent.width / 3
                value: card.movieCount
                caption: qsTr("Movies")
            }
            Statistic {
                width: parent.width / 3
                value: card.seriesCount
                caption: qsTr("Series")
            }
        }

        Text {
            objectName: "importText"
            Layout.fillWidth: true
            visible: card.importText.length > 0
            textFormat: Text.PlainText
            text: card.importText
            color: App.theme.textColor
            font.pixelSize: 13 * App.textScale
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        RowLayout {
            objectName: "guideRow"
            Layout.fillWidth: true
            visible: card.guideText.length > 0
            spacing: 8

            Text {
                objectName: "guideText"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: card.guideText
                color: card.guideMissing ? App.theme.error : App.theme.mutedColor
                font.pixelSize: 13 * App.textScale
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            SvButton {
                objectName: "guideButton"
                visible: card.guideMissing
                kind: "text"
                text: qsTr("Set the guide address")
                onClicked: card.guideClicked()
            }
        }
        Text {
            objectName: "lastSync"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: card.lastSync
            color: App.theme.mutedColor
            font.pixelSize: 12 * App.textScale
            horizontalAlignment: Text.AlignLeft
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: App.theme.divider
        }

        Flow {
            Layout.fillWidth: true
            spacing: 8

            SvButton {
                objectName: "openButton"
                // As tall as its outlined neighbours.
                implicitHeight: refreshButton.implicitHeight
                kind: "filled"
                iconName: "media-playback-start-symbolic"
                text: qsTr("Open")
                onClicked: card.openClicked()
            }
            SvButton {
                id: refreshButton

                objectName: "refreshButton"
                kind: "outlined"
                iconName: "view-refresh-symbolic"
                text: qsTr("Refresh")
                onClicked: card.refreshClicked()
            }
            SvButton {
                objectName: "editButton"
                kind: "outlined"
                text: qsTr("Edit")
                onClicked: card.editClicked()
            }
            SvButton {
                objectName: "setDefaultButton"
                visible: !card.isDefault
                kind: "outlined"
                iconName: "non-starred-symbolic"
                text: qsTr("Set Default")
                onClicked: card.setDefaultClicked()
            }
            SvButton {
                id: deleteButton

                objectName: "deleteButton"
                kind: "outlined"
                text: qsTr("Delete")
                onClicked: card.deleteClicked()

                contentItem: Row {
                    spacing: deleteButton.spacing

                    SvIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "dialog-error-symbolic"
                        size: 15 * App.textScale
                        color: App.theme.error
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: deleteButton.text
                        font: deleteButton.font
                        color: App.theme.error
                    }
                }
            }
        }
    }
}
