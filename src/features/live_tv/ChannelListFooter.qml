pragma ComponentBehavior: Bound
import QtQuick
import Solvane.Widgets

// Below the last channel: a small spinner while the next page loads, else a gap.
Item {
    id: footer
    property bool loadingMore: false
    height: 48
    SvBusyIndicator {
        anchors.centerIn: parent
        visible: footer.loadingMore
        diameter: 24
        strokeWidth: 3
    }
}
