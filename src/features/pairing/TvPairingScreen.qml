pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Features.Pairing
import Solvane.Screen
import Solvane.Controls

// Signs this device in from another device: a QR code and a short code with a live countdown,
// while the service is polled for the other device's approval. A TV says so in its words; a
// computer joins the account of another device ("Connect to another device" in settings), or
// connects to its account again when its stored sign-in was lost (extra.recovering).
Page {
    id: page

    property var extra

    background: null

    TvPairingController {
        id: controller

        recovering: !!(page.extra && page.extra.recovering)
    }
    ScreenHost {
        controller: controller
    }
    Component.onCompleted: controller.start()

    header: PageHeader {
        title: controller.tv ? qsTr("Connect your TV")
                             : controller.recovering ? qsTr("Connect to your account again")
                                                     : qsTr("Connect to another device")
    }

    ErrorView {
        objectName: "pairingError"
        anchors.fill: parent
        visible: controller.error.length > 0
        message: controller.error
        retryAction: () => controller.regenerate()
    }

    Flickable {
        id: flick

        anchors.fill: parent
        visible: controller.error.length === 0
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column

            width: Math.min(640, flick.width - 48)
            x: (flick.width - width) / 2
            y: Math.max(24, (flick.height - implicitHeight) / 2)
            spacing: 0

            Text {
                textFormat: Text.PlainText
                objectName: "pairingHeading"
                Layout.fillWidth: true
                text: controller.tv ? qsTr("Scan with your phone") : qsTr("Approve on your other device")
                color: App.theme.textColor
                font.pixelSize: 26 * App.textScale
                font.weight: Font.Bold
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Text {
                textFormat: Text.PlainText
                objectName: "pairingHint"
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: controller.tv
                      ? qsTr("Open the camera on your phone and scan this code to sign in to Solvane.")
                      : qsTr("On a phone or computer that uses your account, scan this code, or open Settings there, choose “Approve another device” and enter the code. This computer then uses that account: its profiles, favourites and progress.")
                color: App.theme.mutedColor
                font.pixelSize: 15 * App.textScale
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            // Expired, by the service's word or by the clock.
            ColumnLayout {
                objectName: "expiredBlock"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 32
                visible: controller.expired
                spacing: 16

                TimerOffIcon {
                    Layout.alignment: Qt.AlignHCenter
                    size: 64
                    color: App.theme.mutedColor
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "expiredText"
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("QR expired")
                    color: App.theme.textColor
                    font.pixelSize: 18 * App.textScale
                    font.weight: Font.Bold
                }
                GradientButton {
                    objectName: "newQrButton"
                    Layout.alignment: Qt.AlignHCenter
                    iconName: "view-refresh-symbolic"
                    label: qsTr("Generate New QR")
                    pressAction: controller.creating ? null : () => controller.regenerate()
                }
            }

            SvBusyIndicator {
                objectName: "pairingSpinner"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 48
                visible: !controller.expired && controller.qrText.length === 0
                running: visible
            }

            ColumnLayout {
                objectName: "qrBlock"
                Layout.fillWidth: true
                Layout.topMargin: 24
                visible: !controller.expired && controller.qrText.length > 0
                spacing: 0

                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 264
                    implicitHeight: 264
                    radius: 16
                    color: "white"

                    QrCodeView {
                        objectName: "qrCode"
                        anchors.centerIn: parent
                        width: 240
                        height: 240
                        text: controller.qrText
                        quietZone: 10
                        foreground: "black"
                        background: "white"
                    }
                }
                Text {
                    objectName: "pairPageText"
                    Layout.fillWidth: true
                    Layout.topMargin: 20
                    text: qsTr("Or enter this code at %1").arg(controller.pairPageAddress)
                    textFormat: Text.PlainText
                    color: App.theme.mutedColor
                    font.pixelSize: 14 * App.textScale
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                Text {
                    objectName: "pairingCode"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    text: controller.code
                    textFormat: Text.PlainText
                    color: App.theme.primary
                    font.pixelSize: 36 * App.textScale
                    font.weight: Font.Black
                    font.letterSpacing: 8
                    horizontalAlignment: Text.AlignHCenter
                    // A code reads left to right in every language.
                    LayoutMirroring.enabled: false
                }
                Text {
                    objectName: "countdown"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    text: qsTr("Expires in %1").arg(controller.remainingText)
                    textFormat: Text.PlainText
                    color: App.theme.mutedColor
                    font.pixelSize: 14 * App.textScale
                    horizontalAlignment: Text.AlignHCenter
                }
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 20
                    spacing: 10

                    SvBusyIndicator {
                        diameter: 18
                        strokeWidth: 2
                        running: parent.visible
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: controller.tv ? qsTr("Waiting for confirmation on your phone…")
                                            : qsTr("Waiting for approval on your other device…")
                        color: App.theme.textColor
                        font.pixelSize: 14 * App.textScale
                    }
                }
            }
        }
    }
}
