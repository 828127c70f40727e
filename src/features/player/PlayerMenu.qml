pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// A menu over the player: dark like the rest of its controls whatever the style, as wide as
// its longest row, and keeping the controls up while it is open (`hold`, the player's
// holdControls()).
Menu {
    id: menu

    property var hold: function(held) {}

    onOpened: menu.hold(true)
    onClosed: menu.hold(false)

    palette.window: Qt.rgba(0.1, 0.1, 0.1, 0.96)
    palette.windowText: "white"
    palette.dark: Qt.rgba(1, 1, 1, 0.25)
    palette.light: Qt.rgba(1, 1, 1, 0.16)
    palette.midlight: Qt.rgba(1, 1, 1, 0.24)
    palette.shadow: "black"

    // Called by the rows as they are made (Instantiator's onObjectAdded).
    function addRow(index: int, row: MenuItem) {
        menu.insertItem(index, row)
        menu.width = Math.max(menu.width, row.implicitWidth)
    }
}
