pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Solvane.Shell
import Solvane.Features.Profiles
import Solvane.Screen
import Solvane.Controls

// A new IPTV source, by Xtream Codes account or M3U URL, tested or saved with the service.
Page {
    id: page

    property var extra

    background: null

    AddProfileController {
        id: controller

        Component.onCompleted: controller.begin(page.extra)
    }
    ScreenHost {
        controller: controller
    }

    header: Column {
        PageHeader {
            width: parent.width
            title: qsTr("Add IPTV Profile")
        }
        Rectangle {
            width: parent.width
            height: 48
            color: App.theme.titleBarBackground

            Row {
                anchors.fill: parent

                Repeater {
                    model: ["Xtream Codes", qsTr("M3U URL")]

                    delegate: T.TabButton {
                        id: tab

                        required property string modelData
                        required property int index

                        objectName: "tab" + index
                        width: parent.width / 2
                        height: parent.height
                        checked: controller.tab === tab.index
                        text: tab.modelData
                        font.pixelSize: 14 * App.textScale
                        font.weight: tab.checked ? Font.Bold : Font.Medium
                        onClicked: controller.tab = tab.index

                        contentItem: Text {
                            textFormat: Text.PlainText
                            text: tab.text
                            font: tab.font
                            color: tab.checked ? App.theme.primary : App.theme.mutedColor
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        background: Rectangle {
                            color: tab.hovered ? App.theme.highlight : "transparent"
                            Rectangle {
                                anchors.bottom: parent.bottom
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: parent.width
                                height: 3
                                color: App.theme.primary
                                visible: tab.checked
                            }
                        }
                    }
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: App.theme.divider
            }
        }
    }

    Flickable {
        id: flick

        anchors.fill: parent
        contentWidth: width
        contentHeight: form.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form

            width: Math.min(640, flick.width - 40)
            x: (flick.width - width) / 2
            y: 24
            spacing: 14

            SvTextField {
                objectName: "nameField"
                Layout.fillWidth: true
                iconName: "\u2616"
                label: qsTr("Profile Name")
                placeholderText: qsTr("e.g. Home IPTV")
                text: controller.name
                onTextEdited: controller.name = text
            }
            SvTextField {
                objectName: "serverField"
                Layout.fillWidth: true
                visible: controller.tab === 0
                iconName: "\u2637"
                label: qsTr("Server URL")
                placeholderText: "http://example.com:8080"
                inputMethodHints: Qt.ImhUrlCharactersOnly
                text: controller.serverUrl
                onTextEdited: controller.serverUrl = text
            }
            SvTextField {
                objectName: "usernameField"
                Layout.fillWidth: true
                visible: controller.tab === 0
                iconName: "\u263A"
                label: qsTr("Username")
                text: controller.username
                onTextEdited: controller.username = text
            }
            SvTextField {
                objectName: "passwordField"
                Layout.fillWidth: true
                visible: controller.tab === 0
                iconName: "\u26BF"
                label: qsTr("Password")
                echoMode: TextInput.Password
                passwordCharacter: "\u2022"
                text: controller.password
                onTextEdited: controller.password = text
            }
            SvTextField {
                objectName: "m3uField"
                Layout.fillWidth: true
                visible: controller.tab === 1
                iconName: "\u26AD"
                label: qsTr("M3U URL")
                placeholderText: "http://example.com/get.php?..."
                inputMethodHints: Qt.ImhUrlCharactersOnly
                text: controller.m3uUrl
                onTextEdited: controller.m3uUrl = text
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                Text {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: qsTr("Set as default profile")
                    color: App.theme.textColor
                    font.pixelSize: 15 * App.textScale
                    horizontalAlignment: Text.AlignLeft
                }
                T.Switch {
                    id: defaultSwitch

                    objectName: "defaultSwitch"
                    checked: controller.makeDefault
                    onToggled: controller.makeDefault = checked
                    implicitWidth: 52
                    implicitHeight: 32

                    indicator: Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: defaultSwitch.checked ? App.theme.primary : App.theme.inputFill
                        border.width: defaultSwitch.checked ? 0 : 2
                        border.color: App.theme.mutedColor

                        Rectangle {
                            // The knob rests at the end when on (the left end for Arabic).
                            readonly property real margin: (parent.height - height) / 2
                            readonly property bool atEnd: defaultSwitch.checked !== defaultSwitch.mirrored
                            width: defaultSwitch.checked ? 22 : 16
                            height: width
                            radius: width / 2
                            anchors.verticalCenter: parent.verticalCenter
                            x: atEnd ? parent.width - width - margin : margin
                            color: defaultSwitch.checked ? App.theme.onPrimary : App.theme.mutedColor

                            Behavior on x {
                                NumberAnimation { duration: 120 }
                            }
                        }
                    }
                }
            }
            SvButton {
                objectName: "testButton"
                Layout.alignment: Qt.AlignHCenter
                kind: "outlined"
                iconName: "\u2301"
                text: qsTr("Test connection")
                enabled: !controller.saving
                onClicked: controller.testConnection()
            }
            GradientButton {
                objectName: "saveButton"
                expand: true
                iconName: "\u2913"
                label: controller.saveLabel
                pressAction: controller.saving ? null : () => controller.save()
            }
            RowLayout {
                objectName: "importProgress"
                Layout.alignment: Qt.AlignHCenter
                visible: controller.progressText.length > 0
                spacing: 10

                BusyIndicator {
                    Layout.preferredWidth: 24
                    Layout.preferredHeight: 24
                    running: parent.visible
                }
                Text {
                    objectName: "importProgressText"
                    textFormat: Text.PlainText
                    text: controller.progressText
                    color: App.theme.textColor
                    font.pixelSize: 14 * App.textScale
                }
            }
            Text {
                Layout.fillWidth: true
                Layout.topMargin: 4
                textFormat: Text.PlainText
                text: qsTr("Your credentials are encrypted at rest and never leave our servers. Solvane does not provide any channels — you supply your own sources.")
                color: App.theme.mutedColor
                opacity: 0.8
                font.pixelSize: 12 * App.textScale
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
}
