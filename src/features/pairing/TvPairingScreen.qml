pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Features.Pairing
import Solvane.Screen
import Solvane.Controls

// Signs this device in by phone: a QR code and a short code with a live countdown, while the
// service is polled for the phone's approval.
Page {
    id: page

    property var extra

    background: null

    TvPairingController {
        id: controller
    }
    ScreenHost {
        controller: controller
    }
    Component.onCompleted: controller.start()

    header: PageHeader {
        title: qsTr("Connect your TV")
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
                Layout.fillWidth: true
                text: qsTr("Scan with your phone")
                color: App.theme.textColor
                font.pixelSize: 26 * App.textScale
                font.weight: Font.Bold
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: qsTr("Open the camera on your phone and scan this code to sign in to Solvane.")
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
                        text: qsTr("Waiting for confirmation on your phone…")
                        color: App.theme.textColor
                        font.pixelSize: 14 * App.textScale
                    }
                }
            }
        }
    }
}
