pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Solvane.Controls
import Solvane.Screen

// A horizontal strip of choice chips over a CategoryChoice: "All" first, then one chip per
// category. A chip is checked when it is the chosen one; a chosen category that has left the
// list checks none. `chosen(row)` reports a tap (row 0 is "All").
ListView {
    id: strip

    required property CategoryChoice choice
    property string allLabel: qsTr("All")
    property string emptyNameLabel: ""

    signal chosen(int row)

    objectName: "categoryChips"
    orientation: ListView.Horizontal
    spacing: 8
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    // One stop for Tab, the arrows go from chip to chip in reading order, Enter chooses.
    activeFocusOnTab: true
    keyNavigationEnabled: true
    model: strip.choice
    delegate: SvChip {
        id: chip
        required property int index
        required property string name
        required property string categoryId
        required property bool isAll
        objectName: "categoryChip"
        y: (strip.height - chip.height) / 2
        checkable: false
        focusPolicy: Qt.NoFocus
        width: Math.min(implicitWidth, 240)
        text: chip.isAll ? strip.allLabel : (chip.name.length > 0 || strip.emptyNameLabel.length === 0 ? chip.name : strip.emptyNameLabel)
        checked: chip.isAll ? !strip.choice.hasSelection : strip.choice.selectedId === chip.categoryId
        onClicked: strip.chosen(chip.index)
    }
}
