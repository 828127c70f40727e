pragma ComponentBehavior: Bound
import QtQuick
import Solvane.Style
import Solvane.Controls

// A centred spinner that only the code that opened it closes.
RequestPopup {
    id: dialog

    objectName: "progressDialog"
    width: 112
    height: 112
    padding: 24

    contentItem: Item {
        SvBusyIndicator {
            anchors.centerIn: parent
            diameter: 48
            running: dialog.visible
        }
    }
}
