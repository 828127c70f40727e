import QtQuick
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Screen
import Solvane.Controls

// One row of the home tab: its header above either a skeleton (the row has not answered yet
// for this profile) or its cards in a horizontal list. A row that answered empty, or failed
// without cards to keep, takes no space at all.
ColumnLayout {
    id: rail

    required property PagedListModel records
    property string title
    property var seeAllAction: null
    // The row's height: cards and their text.
    property real rowHeight: 240
    property Component delegate

    readonly property bool skeleton: rail.records.count === 0 && !rail.records.loaded && !rail.records.hasError

    visible: rail.records.count > 0 || rail.skeleton
    spacing: 0

    SectionHeader {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 8
        title: rail.title
        seeAllAction: rail.skeleton ? null : rail.seeAllAction
    }

    Row {
        objectName: "railSkeleton"
        Layout.fillWidth: true
        Layout.preferredHeight: rail.rowHeight
        Layout.leftMargin: 16
        visible: rail.skeleton
        spacing: 12
        clip: true

        Repeater {
            model: 5
            delegate: Column {
                spacing: 10
                Rectangle {
                    width: 130
                    height: rail.rowHeight - 40
                    radius: 12
                    color: App.theme.cardColor
                }
                Rectangle {
                    width: 90
                    height: 10
                    radius: 4
                    color: App.theme.cardColor
                }
            }
        }
        SequentialAnimation on opacity {
            running: rail.skeleton && rail.visible
            loops: Animation.Infinite
            NumberAnimation { from: 1; to: 0.55; duration: 700; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 0.55; to: 1; duration: 700; easing.type: Easing.InOutQuad }
        }
    }

    ListView {
        objectName: "railList"
        Layout.fillWidth: true
        Layout.preferredHeight: rail.rowHeight
        visible: !rail.skeleton
        orientation: ListView.Horizontal
        spacing: 12
        leftMargin: 16
        rightMargin: 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // One stop for Tab; the arrows go from card to card, Enter opens.
        activeFocusOnTab: true
        keyNavigationEnabled: true
        model: rail.records
        delegate: rail.delegate
    }
}
