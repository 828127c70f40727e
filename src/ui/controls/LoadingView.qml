pragma ComponentBehavior: Bound
import QtQuick
import Solvane.Style

// A screen that is loading: an indeterminate circular indicator in the centre.
Item {
    id: root

    implicitWidth: 96
    implicitHeight: 96

    SvBusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        running: root.visible
    }
}
