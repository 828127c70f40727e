pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Features.Pairing
import Solvane.Screen
import Solvane.Controls

// Approves another device's pairing, from its link or from settings by typing the code it
// shows: which device, which profile it should use, and confirm. A TV is spoken of as a TV.
Page {
    id: page

    // The pairing token, from the location "/pair/<token>".
    property string token
    property var extra

    background: null

    MobilePairController {
        id: controller

        token: page.token
    }
    ScreenHost {
        controller: controller
        extraKinds: ({ "tvConnected": connectedDialog })
    }
    Component {
        id: connectedDialog

        TvConnectedDialog {}
    }
    Component.onCompleted: {
        controller.reload();
        if (controller.needsCode)
            codeField.forceActiveFocus();
    }

    header: PageHeader {
        title: controller.needsCode || !controller.tv ? qsTr("Approve another device") : qsTr("Connect TV")
    }

    // Opened from settings: the code the other device shows.
    ColumnLayout {
        objectName: "codeEntry"
        anchors.centerIn: parent
        width: Math.min(480, page.width - 48)
        visible: controller.needsCode
        spacing: 0

        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: qsTr("Enter the code your other device shows")
            color: App.theme.textColor
            font.pixelSize: 22 * App.textScale
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: qsTr("On the other device, open Settings and choose “Connect to another device”. Once you approve here, it uses this account: its profiles, favourites and progress.")
            color: App.theme.mutedColor
            font.pixelSize: 15 * App.textScale
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        SvTextField {
            id: codeField

            objectName: "codeField"
            Layout.fillWidth: true
            Layout.topMargin: 24
            label: qsTr("Code")
            placeholderText: "ABC234"
            maximumLength: 12
            inputMethodHints: Qt.ImhPreferUppercase | Qt.ImhNoPredictiveText
            font.letterSpacing: 4
            // A code reads left to right in every language.
            LayoutMirroring.enabled: false
            onAccepted: controller.submitCode(text)
        }
        Text {
            objectName: "codeError"
            Layout.fillWidth: true
            Layout.topMargin: 6
            visible: text.length > 0
            textFormat: Text.PlainText
            text: controller.codeError
            color: App.theme.error
            font.pixelSize: 12 * App.textScale
            wrapMode: Text.Wrap
        }
        GradientButton {
            objectName: "codeContinue"
            Layout.topMargin: 20
            expand: true
            label: qsTr("Continue")
            pressAction: () => controller.submitCode(codeField.text)
        }
    }

    LoadingView {
        anchors.fill: parent
        visible: !controller.needsCode && controller.loading
    }
    ErrorView {
        objectName: "approvalError"
        anchors.fill: parent
        visible: !controller.needsCode && !controller.loading && controller.error.length > 0
        message: controller.error
        retryAction: () => controller.reload()
    }

    Flickable {
        id: flick

        anchors.fill: parent
        visible: !controller.needsCode && !controller.loading && controller.error.length === 0
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column

            width: Math.min(560, flick.width - 48)
            x: (flick.width - width) / 2
            y: Math.max(24, (flick.height - implicitHeight) / 2)
            spacing: 0

            TvIcon {
                Layout.alignment: Qt.AlignHCenter
                size: 88
                color: App.theme.primary
            }
            Text {
                objectName: "approvalTitle"
                Layout.fillWidth: true
                Layout.topMargin: 20
                text: controller.tv ? qsTr("Connect Solvane to %1?").arg(controller.tvName)
                                    : qsTr("Let %1 use this account?").arg(controller.tvName)
                textFormat: Text.PlainText
                color: App.theme.textColor
                font.pixelSize: 22 * App.textScale
                font.weight: Font.Bold
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: controller.tv ? qsTr("Choose which IPTV profile the TV should use.")
                                    : qsTr("It gets this account's profiles, favourites and progress. Choose the profile it opens with.")
                color: App.theme.mutedColor
                font.pixelSize: 15 * App.textScale
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 24
                spacing: 8
                visible: profileRows.count > 0

                Repeater {
                    id: profileRows

                    model: controller.profiles

                    ProfileChoiceRow {
                        required property string uuid
                        required property string name
                        required property string type
                        required property int index

                        objectName: "profileChoice" + index
                        Layout.fillWidth: true
                        title: name
                        subtitle: type
                        checked: uuid === controller.selectedUuid
                        enabled: !controller.confirming
                        onClicked: controller.select(uuid)
                    }
                }
            }
            SvCard {
                objectName: "noProfilesCard"
                Layout.fillWidth: true
                Layout.topMargin: 24
                visible: profileRows.count === 0

                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: controller.tv
                          ? qsTr("No IPTV profiles yet. The TV will sign in to your account; add a profile any time.")
                          : qsTr("No IPTV profiles yet. The device will join your account; add a profile any time.")
                    color: App.theme.textColor
                    font.pixelSize: 14 * App.textScale
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
            }

            GradientButton {
                objectName: "connectButton"
                Layout.topMargin: 28
                expand: true
                iconName: "network-connect"
                label: controller.confirming ? qsTr("Connecting…")
                                             : controller.tv ? qsTr("Connect TV") : qsTr("Connect device")
                pressAction: controller.confirming ? null : () => controller.confirm()
            }
            SvButton {
                objectName: "cancelButton"
                Layout.fillWidth: true
                Layout.topMargin: 12
                kind: "outlined"
                text: qsTr("Cancel")
                enabled: !controller.confirming
                onClicked: controller.cancel()
            }
        }
    }
}
