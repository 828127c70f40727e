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

    Item {
        id: rowArea

        Layout.fillWidth: true
        Layout.preferredHeight: rail.rowHeight
        visible: !rail.skeleton

        ListView {
            id: list

            objectName: "railList"
            anchors.fill: parent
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

            readonly property real startX: list.originX - list.leftMargin
            readonly property real endX: Math.max(list.startX, list.originX + list.contentWidth + list.rightMargin - list.width)
            readonly property bool canGoBack: list.contentX > list.startX + 1
            readonly property bool canGoOn: list.contentX < list.endX - 1

            // Moves the row by `pixels` along the reading direction, kept within its ends.
            function scrollBy(pixels: real) {
                const towards = list.effectiveLayoutDirection === Qt.RightToLeft ? -pixels : pixels;
                list.contentX = Math.max(list.startX, Math.min(list.endX, list.contentX + towards));
            }
        }

        // A sideways wheel or touchpad swipe, or Shift with the wheel, moves the row; the plain
        // wheel goes on to the page, which scrolls down through the rows.
        MouseArea {
            objectName: "railWheel"
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            onWheel: (wheel) => {
                const sideways = wheel.angleDelta.x !== 0 ? wheel.angleDelta.x
                               : (wheel.modifiers & Qt.ShiftModifier) ? wheel.angleDelta.y : 0;
                if (sideways === 0) {
                    wheel.accepted = false;
                    return;
                }
                const pixels = wheel.pixelDelta.x !== 0 ? -wheel.pixelDelta.x : -sideways / 120 * 160;
                list.contentX = Math.max(list.startX, Math.min(list.endX, list.contentX + pixels));
            }
        }

        // Page buttons at both ends for a mouse without a sideways wheel, shown while the row is
        // hovered and there is more that way.
        HoverHandler {
            id: rowHover
        }
        Repeater {
            model: [-1, 1]

            delegate: SvButton {
                id: pageButton

                required property int modelData

                objectName: pageButton.modelData < 0 ? "railBack" : "railOn"
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: pageButton.modelData < 0 ? parent.left : undefined
                anchors.right: pageButton.modelData > 0 ? parent.right : undefined
                anchors.margins: 4
                visible: (rowHover.hovered || pageButton.hovered)
                         && (pageButton.modelData < 0 ? list.canGoBack : list.canGoOn)
                kind: "filled"
                leftPadding: 8
                rightPadding: 8
                implicitWidth: 40
                focusPolicy: Qt.NoFocus
                iconName: pageButton.modelData < 0 ? "go-previous-symbolic" : "go-next-symbolic"
                toolTip: pageButton.modelData < 0 ? qsTr("Scroll back") : qsTr("Scroll on")
                Accessible.name: pageButton.toolTip
                onClicked: list.scrollBy(pageButton.modelData * list.width * 0.8)
            }
        }
    }
}
