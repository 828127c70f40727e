pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Solvane.Shell

// Stands on a route whose screen is not built yet.
Page {
    id: page
    property string screenName

    background: null

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16
        Label {
            Layout.alignment: Qt.AlignHCenter
            textFormat: Text.PlainText
            text: page.screenName
            color: App.theme.textColor
            font.pixelSize: Math.round(22 * App.textScale)
            font.weight: Font.Bold
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            textFormat: Text.PlainText
            text: qsTr("Coming soon")
            color: App.theme.mutedColor
        }
        Button {
            Layout.alignment: Qt.AlignHCenter
            visible: App.router.depth > 1
            text: qsTr("Back")
            onClicked: App.router.back()
        }
    }
}
