pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Features.Auth
import Solvane.Screen
import Solvane.Controls

// The first page: the mark, the name, a spinner and the status line while start-up works;
// the failure line and "Retry" when the service cannot be reached; and when the saved sign-in
// cannot be opened, what happened in plain words and the three ways on.
Page {
    id: page

    property var extra

    background: null

    BootstrapController {
        id: controller
    }
    ScreenHost {
        controller: controller
    }
    // Start-up begins once the first frame is on its way.
    Component.onCompleted: Qt.callLater(controller.start)

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(page.width - 48, controller.signInLost ? 480 : 420)
        spacing: 0

        BrandMark {
            Layout.alignment: Qt.AlignHCenter
            size: 96
            radius: 28
        }
        Text {
            objectName: "productName"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 28
            textFormat: Text.PlainText
            text: qsTr("Solvane")
            color: App.theme.textColor
            font.pixelSize: 40 * App.textScale
            font.weight: Font.ExtraBold
            font.letterSpacing: 0.5
        }
        Item {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 28
            // No room kept for the spinner while the ways on are shown.
            visible: !controller.signInLost
            implicitWidth: 28
            implicitHeight: 28

            SvBusyIndicator {
                objectName: "bootSpinner"
                anchors.centerIn: parent
                visible: !controller.failed
                running: visible
                diameter: 28
                strokeWidth: 3
            }
        }
        Text {
            objectName: "lostTitle"
            Layout.fillWidth: true
            Layout.topMargin: 20
            visible: controller.signInLost
            textFormat: Text.PlainText
            text: controller.lostTitle
            color: App.theme.textColor
            font.pixelSize: 20 * App.textScale
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "bootStatus"
            Layout.fillWidth: true
            Layout.topMargin: controller.signInLost ? 10 : 16
            textFormat: Text.PlainText
            text: controller.status
            color: App.theme.mutedColor
            font.pixelSize: 15 * App.textScale
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        SvButton {
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 20
            visible: controller.failed && !controller.signInLost
            kind: "outlined"
            iconName: "view-refresh-symbolic"
            text: qsTr("Retry")
            onClicked: controller.retry()
        }

        // The sign-in is lost: the ways on, the one that keeps the account first.
        ColumnLayout {
            objectName: "lostChoices"
            Layout.fillWidth: true
            Layout.topMargin: 24
            visible: controller.signInLost
            spacing: 12

            GradientButton {
                objectName: "connectAgainButton"
                expand: true
                iconName: "network-connect"
                label: qsTr("Connect from another device")
                pressAction: () => controller.connectFromAnotherDevice()
            }
            SvButton {
                objectName: "keyringAgainButton"
                Layout.fillWidth: true
                kind: "outlined"
                iconName: "view-refresh-symbolic"
                text: qsTr("Try the keyring again")
                onClicked: controller.retry()
            }
            SvButton {
                objectName: "startFreshButton"
                Layout.fillWidth: true
                kind: "outlined"
                text: qsTr("Start fresh")
                onClicked: controller.startFresh()
            }
        }
    }
}
