pragma ComponentBehavior: Bound
import QtQuick
import Solvane.Controls

// The profile list could not be loaded: its error and "Retry".
ErrorView {
    id: view

    signal retryClicked()

    objectName: "profilesError"
    retryAction: () => view.retryClicked()
}
