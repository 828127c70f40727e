pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Controls
import Solvane.Features.Player

// The channels of the list the player was opened from, beside the picture: number, logo, name,
// the programme now with its progress and what comes next. The keys reach it through the
// player's controller (the arrows move the highlight, Enter plays, Escape closes); a click on
// a row plays that channel.
Rectangle {
    id: panel

    required property PlayerController controller
    readonly property ChannelListModel channels: panel.controller.channelList

    objectName: "channelSideList"
    color: Qt.rgba(0.04, 0.04, 0.06, 0.9)

    // Opened again, it shows the channel playing, wherever it was scrolled to before.
    onVisibleChanged: {
        if (panel.visible)
            list.positionViewAtIndex(panel.channels.highlightedRow, ListView.Center)
    }

    // Clicks between the rows stay here; on the picture they would close the list.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    ColumnLayout {
        anchors { fill: parent; margins: 12 }
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 4
                textFormat: Text.PlainText
                text: qsTr("Channels")
                horizontalAlignment: Text.AlignLeft
                color: "white"
                font.bold: true
                font.pixelSize: 18 * App.textScale
                elide: Text.ElideRight
            }
            PlayerButton {
                objectName: "channelListClose"
                icon.name: "window-close"
                iconSize: 24
                label: qsTr("Close the channel list")
                onClicked: panel.controller.closeChannelList()
            }
        }

        ListView {
            id: list
            objectName: "channelListView"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: panel.channels
            currentIndex: panel.channels.highlightedRow
            // The keys are the controller's; the view only follows the highlight.
            keyNavigationEnabled: false
            highlightMoveDuration: 0
            highlightRangeMode: ListView.ApplyRange
            preferredHighlightBegin: list.height / 3
            preferredHighlightEnd: list.height * 2 / 3
            boundsBehavior: Flickable.StopAtBounds
            spacing: 2
            ScrollBar.vertical: ScrollBar {}

            delegate: Rectangle {
                id: row

                required property int index
                required property string number
                required property string name
                required property string logo
                required property bool current
                required property string nowTitle
                required property real nowProgress
                required property string nextTitle
                required property bool hasNow

                objectName: "channelListRow"
                width: ListView.view.width
                implicitHeight: Math.max(56, rowLayout.implicitHeight + 16)
                radius: 8
                color: row.ListView.isCurrentItem ? Qt.rgba(1, 1, 1, 0.16)
                     : hover.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
                // The keys' place in the list, as the focus ring shows it elsewhere.
                border.width: row.ListView.isCurrentItem ? 2 : 0
                border.color: App.theme.accent
                Accessible.role: Accessible.ListItem
                Accessible.name: row.number + " " + row.name
                Accessible.selected: row.current

                Component.onCompleted: panel.channels.rowShown(row.index)

                HoverHandler {
                    id: hover
                    cursorShape: Qt.PointingHandCursor
                }
                TapHandler {
                    onTapped: panel.controller.playChannelAt(row.index)
                }

                // The channel playing: a bar at the start of its row.
                Rectangle {
                    objectName: "channelListPlaying"
                    visible: row.current
                    anchors { left: parent.left; top: parent.top; bottom: parent.bottom; margins: 6 }
                    width: 3
                    radius: 1.5
                    color: App.theme.accent
                }

                RowLayout {
                    id: rowLayout
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                              leftMargin: 14; rightMargin: 10 }
                    spacing: 10

                    Label {
                        objectName: "channelListNumber"
                        Layout.preferredWidth: numberMetrics.width
                        textFormat: Text.PlainText
                        text: row.number
                        horizontalAlignment: Text.AlignRight
                        color: Qt.rgba(1, 1, 1, 0.7)
                        font.pixelSize: 14 * App.textScale

                        TextMetrics {
                            id: numberMetrics
                            font.pixelSize: 14 * App.textScale
                            text: "0000"
                        }
                    }
                    PosterImage {
                        Layout.preferredWidth: 40
                        Layout.preferredHeight: 40
                        posterWidth: 40
                        posterHeight: 40
                        radius: 6
                        url: row.logo
                        fallbackIcon: "live_tv"
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1

                        Label {
                            objectName: "channelListName"
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: row.name
                            horizontalAlignment: Text.AlignLeft
                            color: "white"
                            font.pixelSize: 15 * App.textScale
                            font.weight: row.current ? Font.Bold : Font.DemiBold
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Label {
                            objectName: "channelListNow"
                            Layout.fillWidth: true
                            visible: row.hasNow
                            textFormat: Text.PlainText
                            text: row.nowTitle
                            horizontalAlignment: Text.AlignLeft
                            color: Qt.rgba(1, 1, 1, 0.85)
                            font.pixelSize: 13 * App.textScale
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            Layout.preferredHeight: 3
                            Layout.topMargin: 2
                            Layout.bottomMargin: 2
                            visible: row.hasNow && row.nowProgress >= 0
                            radius: 1.5
                            color: Qt.rgba(1, 1, 1, 0.25)

                            Rectangle {
                                anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                                width: parent.width * Math.max(0, Math.min(1, row.nowProgress))
                                radius: parent.radius
                                color: App.theme.accent
                            }
                        }
                        Label {
                            objectName: "channelListNext"
                            Layout.fillWidth: true
                            visible: row.nextTitle.length > 0
                            textFormat: Text.PlainText
                            text: qsTr("Next: %1").arg(row.nextTitle)
                            horizontalAlignment: Text.AlignLeft
                            color: Qt.rgba(1, 1, 1, 0.65)
                            font.pixelSize: 12 * App.textScale
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                }
            }
        }
    }
}
