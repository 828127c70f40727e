pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Screen
import Solvane.Controls

// The TV is signed in: a green check, the TV's name and "Done".
RequestPopup {
    id: dialog

    objectName: "tvConnectedDialog"

    contentItem: ColumnLayout {
        // Built before the popup reaches the overlay: mirrored from the start, so its rows are
        // laid out in the reading direction the first time (see BottomSheet).
        LayoutMirroring.enabled: App.rightToLeft
        LayoutMirroring.childrenInherit: true
        spacing: 16

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 64
            implicitHeight: 64
            radius: 32
            color: "#2e9e5b"

            SvIcon {
                anchors.centerIn: parent
                name: "object-select-symbolic"
                size: 34
                color: "white"
            }
        }
        Text {
            objectName: "dialogTitle"
            Layout.fillWidth: true
            text: dialog.request.title
            textFormat: Text.PlainText
            color: App.theme.textColor
            font.pixelSize: 20 * App.textScale
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "dialogText"
            Layout.fillWidth: true
            // Carries the TV's name as the service sent it.
            text: dialog.request.text
            textFormat: Text.PlainText
            color: App.theme.mutedColor
            font.pixelSize: 15 * App.textScale
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        SvButton {
            objectName: "dialogAccept"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            kind: "filled"
            text: dialog.request.acceptText
            onClicked: dialog.request.accept()
        }
    }
}
