pragma ComponentBehavior: Bound
import QtQuick
import Solvane.Shell
import Solvane.Controls

// Stands in for a tab whose screen is not there yet.
Item {
    id: placeholder

    property string key
    property string icon

    EmptyState {
        anchors.fill: parent
        icon: placeholder.icon
        title: App.strings.t(placeholder.key)
        message: qsTr("Coming soon")
    }
}
