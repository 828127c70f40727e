pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// A menu of the overlay listing a few choices ({value, label} maps), the current one
// checked.
PlayerMenu {
    id: menu

    property var choices: []
    property var current

    signal chosen(var value)

    Instantiator {
        model: menu.choices
        delegate: PlayerMenuItem {
            required property var modelData
            objectName: "choice_" + modelData.label
            text: modelData.label
            checkable: true
            checked: modelData.value === menu.current
            onTriggered: menu.chosen(modelData.value)
        }
        onObjectAdded: (index, object) => menu.addRow(index, object as PlayerMenuItem)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
