pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// A menu of the overlay listing a few choices ({value, label} maps), the current one
// checked. It keeps the controls up while open.
Menu {
    id: menu

    property var choices: []
    property var current
    // Called while it is open and once it has closed: the player's holdControls().
    property var hold: function(held) {}

    signal chosen(var value)

    onOpened: menu.hold(true)
    onClosed: menu.hold(false)

    Instantiator {
        model: menu.choices
        delegate: MenuItem {
            required property var modelData
            objectName: "choice_" + modelData.label
            text: modelData.label
            checkable: true
            checked: modelData.value === menu.current
            onTriggered: menu.chosen(modelData.value)
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
