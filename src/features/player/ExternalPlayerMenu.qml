pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Solvane.Features.Player

// The programs what plays can be handed to (mpv, VLC where installed, the desktop's own
// choice), looked for again each time it opens.
PlayerMenu {
    id: menu

    required property PlayerController controller

    hold: (held) => menu.controller.holdControls(held)
    onAboutToShow: menu.controller.findExternalPlayers()

    Instantiator {
        model: menu.controller.externalPlayers
        delegate: PlayerMenuItem {
            required property var modelData
            objectName: "external_" + modelData.id
            text: modelData.label
            onTriggered: menu.controller.openExternally(modelData.id)
        }
        onObjectAdded: (index, object) => menu.addRow(index, object as PlayerMenuItem)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
