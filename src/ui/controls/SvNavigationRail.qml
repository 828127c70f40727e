pragma ComponentBehavior: Bound
import QtQuick
import Solvane.Style

// The side rail of the wide layout: a column of SvRailItem children on the rail's
// background (transparent over the style background unless the style is solid).
Rectangle {
    id: root

    default property alias items: column.data

    implicitWidth: 88
    color: Style.theme.railBackground

    Column {
        id: column

        anchors.top: parent.top
        anchors.topMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
    }
}
