pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Features.Auth
import Solvane.Screen
import Solvane.Controls

// For a user without an IPTV profile: add one, sign a TV in by phone (TV devices only), or
// skip to the home shell.
Page {
    id: page

    property var extra

    background: null

    WelcomeController {
        id: controller
    }
    ScreenHost {
        controller: controller
    }

    Flickable {
        id: flick

        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 64)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: SvScrollBar {}

        ColumnLayout {
            id: column

            width: Math.min(560, flick.width - 48)
            x: (flick.width - width) / 2
            y: Math.max(32, (flick.height - implicitHeight) / 2)
            spacing: 0

            BrandMark {
                Layout.alignment: Qt.AlignHCenter
                size: 84
                radius: 24
            }
            Text {
                objectName: "welcomeTitle"
                Layout.fillWidth: true
                Layout.topMargin: 28
                textFormat: Text.PlainText
                text: App.strings.t("welcome")
                color: App.theme.textColor
                font.pixelSize: 30 * App.textScale
                font.weight: Font.Bold
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                Layout.topMargin: 10
                textFormat: Text.PlainText
                text: qsTr("Your premium IPTV & universal media player.")
                color: App.theme.mutedColor
                font.pixelSize: 15 * App.textScale
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 32
                spacing: 12

                ChoiceTile {
                    objectName: "tileScanWithPhone"
                    Layout.fillWidth: true
                    visible: controller.showPairing
                    iconName: "view-barcode-qr"
                    title: App.strings.t("scan_with_phone")
                    subtitle: qsTr("Sign in instantly by scanning a QR code with your phone.")
                    onClicked: controller.openPairing()
                }
                ChoiceTile {
                    objectName: "tileEnterCode"
                    Layout.fillWidth: true
                    visible: controller.showPairing
                    iconName: "input-dialpad-symbolic"
                    title: App.strings.t("enter_code")
                    subtitle: qsTr("Enter a pairing code shown on another device.")
                    onClicked: controller.openPairing()
                }
                ChoiceTile {
                    objectName: "tileXtream"
                    Layout.fillWidth: true
                    iconName: "network-server-symbolic"
                    title: App.strings.t("xtream_codes")
                    subtitle: qsTr("Server URL, username and password.")
                    onClicked: controller.addProfile("xtream")
                }
                ChoiceTile {
                    objectName: "tileM3u"
                    Layout.fillWidth: true
                    iconName: "view-list-text"
                    title: App.strings.t("m3u")
                    subtitle: qsTr("Add an M3U URL or file.")
                    onClicked: controller.addProfile("m3u")
                }
            }
            SvButton {
                objectName: "skipButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 20
                kind: "text"
                text: qsTr("Skip for now")
                onClicked: controller.skip()
            }
        }
    }
}
