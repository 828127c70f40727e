pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Solvane.Features.Player

// The programs what plays can be handed to (mpv, VLC where installed, the desktop's own
// choice), looked for again each time it opens.
Menu {
    id: menu

    required property PlayerController controller

    onAboutToShow: menu.controller.findExternalPlayers()
    onOpened: menu.controller.holdControls(true)
    onClosed: menu.controller.holdControls(false)

    Instantiator {
        model: menu.controller.externalPlayers
        delegate: MenuItem {
            required property var modelData
            objectName: "external_" + modelData.id
            text: modelData.label
            onTriggered: menu.controller.openExternally(modelData.id)
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
