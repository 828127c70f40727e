pragma ComponentBehavior: Bound
import QtQuick
import Solvane.Style

// Data that failed to load: the error icon, "Something went wrong", the message and, when a
// retry function is given, an outlined "Retry" button that calls it.
EmptyState {
    id: root

    // A function to call for another attempt; no button without one.
    property var retryAction: null

    icon: "dialog-error-symbolic"
    title: qsTr("Something went wrong")
    actionVisible: typeof root.retryAction === "function"

    SvButton {
        objectName: "retryButton"
        kind: "outlined"
        text: qsTr("Retry")
        onClicked: root.retryAction()
    }
}
