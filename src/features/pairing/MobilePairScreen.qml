pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Features.Pairing
import Solvane.Screen
import Solvane.Controls

// Approves a TV's pairing from its link: which TV, which profile it should use, and confirm.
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
    Component.onCompleted: controller.reload()

    header: PageHeader {
        title: qsTr("Connect TV")
    }

    LoadingView {
        anchors.fill: parent
        visible: controller.loading
    }
    ErrorView {
        objectName: "approvalError"
        anchors.fill: parent
        visible: !controller.loading && controller.error.length > 0
        message: controller.error
        retryAction: () => controller.reload()
    }

    Flickable {
        id: flick

        anchors.fill: parent
        visible: !controller.loading && controller.error.length === 0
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
                text: qsTr("Connect Solvane to %1?").arg(controller.tvName)
                textFormat: Text.PlainText
                color: App.theme.textColor
                font.pixelSize: 22 * App.textScale
                font.weight: Font.Bold
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: qsTr("Choose which IPTV profile the TV should use.")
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
                    width: parent.width
                    text: qsTr("No IPTV profiles yet. The TV will sign in to your account; add a profile any time.")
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
                label: controller.confirming ? qsTr("Connecting…") : qsTr("Connect TV")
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
