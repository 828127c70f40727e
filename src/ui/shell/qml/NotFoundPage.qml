pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Solvane.Shell

// Shown for a location that matches no route.
Page {
    id: page
    property string location

    background: null

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16
        Label {
            Layout.alignment: Qt.AlignHCenter
            textFormat: Text.PlainText
            text: qsTr("Page not found")
            color: App.theme.textColor
            font.pixelSize: Math.round(22 * App.textScale)
            font.weight: Font.Bold
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            textFormat: Text.PlainText
            text: page.location
            color: App.theme.mutedColor
        }
        Button {
            objectName: "homeButton"
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Go to home")
            onClicked: App.router.go("/")
        }
    }
}
