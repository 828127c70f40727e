pragma ComponentBehavior: Bound
import QtQuick
import Solvane.App

// Data that failed to load: the error icon, "Something went wrong", the message and, when a
// retry function is given, an outlined "Retry" button that calls it.
EmptyState {
    id: root

    // A function to call for another attempt; no button without one.
    property var retryAction: null

    icon: "error"
    title: "Something went wrong"

    SvButton {
        objectName: "retryButton"
        visible: typeof root.retryAction === "function"
        kind: "outlined"
        text: "Retry"
        onClicked: root.retryAction()
    }
}
