pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Style
import Solvane.Controls

// The title bar of a page, with a back button when there is a page below to return to.
// Actions given as children go to the end of the bar.
Rectangle {
    id: header

    property string title
    default property alias actions: bar.actions
    readonly property bool canGoBack: App.router.depth > 1

    implicitHeight: bar.implicitHeight
    color: Style.theme.titleBarBackground

    RowLayout {
        anchors.fill: parent
        spacing: 0

        SvButton {
            objectName: "backButton"
            visible: header.canGoBack
            Layout.leftMargin: 8
            kind: "text"
            iconName: "go-previous-symbolic"
            Accessible.name: qsTr("Back")
            onClicked: App.router.back()
        }
        SvTitleBar {
            id: bar

            Layout.fillWidth: true
            Layout.leftMargin: header.canGoBack ? -12 : 0
            title: header.title
            color: "transparent"
        }
    }
}
