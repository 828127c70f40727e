pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Features.Updates
import Solvane.Screen
import Solvane.Controls

// The service is under maintenance: cannot be dismissed; "Retry" closes it.
RequestPopup {
    id: dialog

    objectName: "maintenanceDialog"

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
            color: Qt.rgba(App.theme.primary.r, App.theme.primary.g, App.theme.primary.b, 0.16)

            SvIcon {
                anchors.centerIn: parent
                name: "tools-symbolic"
                size: 30
                color: App.theme.primary
            }
        }
        Text {
            objectName: "dialogTitle"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: dialog.request.title
            color: App.theme.textColor
            font.pixelSize: 20 * App.textScale
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "dialogText"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: dialog.request.text
            color: App.theme.mutedColor
            font.pixelSize: 15 * App.textScale
            lineHeight: 1.2
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        SvButton {
            objectName: "dialogAccept"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            kind: "filled"
            iconName: "view-refresh-symbolic"
            text: dialog.request.acceptText
            onClicked: dialog.request.accept()
        }
    }
}
