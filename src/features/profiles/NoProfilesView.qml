pragma ComponentBehavior: Bound
import QtQuick
import Solvane.Controls

// The profiles screen without any profile: an invitation to add the first one.
EmptyState {
    id: view

    signal addClicked()

    objectName: "profilesEmpty"
    icon: "list-add-symbolic"
    title: qsTr("No IPTV profiles yet")
    message: qsTr("Add your first Xtream Codes or M3U profile to start watching.")

    GradientButton {
        objectName: "emptyAddButton"
        iconName: "list-add-symbolic"
        label: qsTr("Add IPTV Profile")
        pressAction: () => view.addClicked()
    }
}
