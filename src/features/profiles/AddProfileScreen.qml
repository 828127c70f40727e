pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import QtQuick.Templates as T
import Solvane.Shell
import Solvane.Features.Profiles
import Solvane.Screen
import Solvane.Controls

// A new IPTV source, by Xtream Codes account, M3U URL or M3U file, tested or saved with the
// service; or an existing one edited. What is wrong with an input shows under its field.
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
    FileDialog {
        id: playlistDialog

        title: qsTr("Choose a playlist file")
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("Playlists (%1)").arg("*.m3u *.m3u8 *.gz"), qsTr("All files (*)")]
        onAccepted: controller.choosePlaylistFile(playlistDialog.selectedFile)
    }

    header: Column {
        PageHeader {
            width: parent.width
            title: controller.editing ? qsTr("Edit IPTV Profile") : qsTr("Add IPTV Profile")
        }
        Rectangle {
            width: parent.width
            height: 48
            color: App.theme.titleBarBackground

            Row {
                anchors.fill: parent
                ArrowKeys.orientation: Qt.Horizontal

                Repeater {
                    model: ["Xtream Codes", qsTr("M3U URL")]

                    delegate: T.TabButton {
                        id: tab

                        required property string modelData
                        required property int index

                        objectName: "tab" + index
                        // An edited profile keeps its kind: only its own tab shows.
                        visible: !controller.editing || controller.tab === tab.index
                        width: controller.editing ? parent.width : parent.width / 2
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
                            SvFocusRing {
                                target: tab
                                gap: -2
                                cornerRadius: 6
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
                iconName: "tag-symbolic"
                label: qsTr("Profile Name")
                placeholderText: qsTr("e.g. Home IPTV")
                text: controller.name
                onTextEdited: controller.name = text
            }
            Text {
                objectName: "nameError"
                Layout.fillWidth: true
                Layout.topMargin: -8
                visible: text.length > 0
                textFormat: Text.PlainText
                text: controller.fieldErrors["name"] ?? ""
                color: App.theme.error
                font.pixelSize: 12 * App.textScale
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            SvTextField {
                objectName: "serverField"
                Layout.fillWidth: true
                visible: controller.tab === 0
                iconName: "network-server-symbolic"
                label: qsTr("Server URL")
                placeholderText: "http://example.com:8080"
                inputMethodHints: Qt.ImhUrlCharactersOnly
                text: controller.serverUrl
                onTextEdited: controller.serverUrl = text
            }
            Text {
                objectName: "serverUrlError"
                Layout.fillWidth: true
                Layout.topMargin: -8
                visible: text.length > 0
                textFormat: Text.PlainText
                text: controller.fieldErrors["serverUrl"] ?? ""
                color: App.theme.error
                font.pixelSize: 12 * App.textScale
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            SvTextField {
                objectName: "usernameField"
                Layout.fillWidth: true
                visible: controller.tab === 0
                iconName: "avatar-default-symbolic"
                label: qsTr("Username")
                text: controller.username
                onTextEdited: controller.username = text
            }
            Text {
                objectName: "usernameError"
                Layout.fillWidth: true
                Layout.topMargin: -8
                visible: text.length > 0
                textFormat: Text.PlainText
                text: controller.fieldErrors["username"] ?? ""
                color: App.theme.error
                font.pixelSize: 12 * App.textScale
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            SvTextField {
                objectName: "passwordField"
                Layout.fillWidth: true
                visible: controller.tab === 0
                iconName: "channel-secure-symbolic"
                label: qsTr("Password")
                placeholderText: controller.editing ? qsTr("Unchanged unless you type a new one") : ""
                echoMode: showPassword.checked ? TextInput.Normal : TextInput.Password
                endInset: showPassword.width + 4
                passwordCharacter: "\u2022"
                text: controller.password
                onTextEdited: controller.password = text

                // At the end of the field, the left in Arabic.
                ToolButton {
                    id: showPassword

                    objectName: "showPasswordButton"
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    checkable: true
                    focusPolicy: Qt.TabFocus
                    icon.name: showPassword.checked ? "view-hidden" : "view-visible"
                    text: showPassword.checked ? qsTr("Hide") : qsTr("Show")
                    font.pixelSize: 13 * App.textScale
                    palette.buttonText: App.theme.primary
                    Accessible.name: showPassword.checked ? qsTr("Hide password") : qsTr("Show password")

                    background: Rectangle {
                        radius: 8
                        color: showPassword.down ? App.theme.splash : showPassword.hovered ? App.theme.highlight : "transparent"

                        SvFocusRing {
                            target: showPassword
                            cornerRadius: parent.radius
                        }
                    }
                }
            }
            Text {
                objectName: "passwordError"
                Layout.fillWidth: true
                Layout.topMargin: -8
                visible: text.length > 0
                textFormat: Text.PlainText
                text: controller.fieldErrors["password"] ?? ""
                color: App.theme.error
                font.pixelSize: 12 * App.textScale
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            SvTextField {
                objectName: "m3uField"
                Layout.fillWidth: true
                visible: controller.tab === 1 && !controller.usesFile
                iconName: "insert-link-symbolic"
                label: qsTr("M3U URL")
                placeholderText: "http://example.com/get.php?..."
                inputMethodHints: Qt.ImhUrlCharactersOnly
                text: controller.m3uUrl
                onTextEdited: controller.m3uUrl = text
            }
            Text {
                objectName: "m3uUrlError"
                Layout.fillWidth: true
                Layout.topMargin: -8
                visible: text.length > 0
                textFormat: Text.PlainText
                text: controller.fieldErrors["m3uUrl"] ?? ""
                color: App.theme.error
                font.pixelSize: 12 * App.textScale
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            // Or a playlist file from this computer, sent to the service.
            RowLayout {
                objectName: "playlistFileRow"
                Layout.fillWidth: true
                visible: controller.tab === 1
                spacing: 8

                Text {
                    objectName: "playlistFileName"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: controller.usesFile ? qsTr("File: %1").arg(controller.playlistFileName)
                                              : qsTr("Or import a playlist file from this computer.")
                    color: controller.usesFile ? App.theme.textColor : App.theme.mutedColor
                    font.pixelSize: 14 * App.textScale
                    elide: Text.ElideMiddle
                    horizontalAlignment: Text.AlignLeft
                }
                SvButton {
                    objectName: "chooseFileButton"
                    kind: "outlined"
                    text: controller.usesFile ? qsTr("Choose another file…") : qsTr("Choose a file…")
                    enabled: !controller.saving
                    onClicked: playlistDialog.open()
                }
                SvButton {
                    objectName: "useAddressButton"
                    visible: controller.usesFile && !controller.editing
                    kind: "text"
                    text: qsTr("Use an address")
                    onClicked: controller.clearPlaylistFile()
                }
            }
            Text {
                objectName: "m3uFileError"
                Layout.fillWidth: true
                Layout.topMargin: -8
                visible: text.length > 0
                textFormat: Text.PlainText
                text: controller.fieldErrors["m3uFile"] ?? ""
                color: App.theme.error
                font.pixelSize: 12 * App.textScale
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            SvTextField {
                objectName: "userAgentField"
                Layout.fillWidth: true
                label: qsTr("User agent (optional)")
                placeholderText: qsTr("Sent when playing this profile's streams")
                text: controller.userAgent
                onTextEdited: controller.userAgent = text
            }
            Text {
                objectName: "userAgentError"
                Layout.fillWidth: true
                Layout.topMargin: -8
                visible: text.length > 0
                textFormat: Text.PlainText
                text: controller.fieldErrors["userAgent"] ?? ""
                color: App.theme.error
                font.pixelSize: 12 * App.textScale
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            SvTextField {
                objectName: "referrerField"
                Layout.fillWidth: true
                label: qsTr("Referrer (optional)")
                placeholderText: "http://example.com/"
                inputMethodHints: Qt.ImhUrlCharactersOnly
                text: controller.referrer
                onTextEdited: controller.referrer = text
            }
            Text {
                objectName: "referrerError"
                Layout.fillWidth: true
                Layout.topMargin: -8
                visible: text.length > 0
                textFormat: Text.PlainText
                text: controller.fieldErrors["referrer"] ?? ""
                color: App.theme.error
                font.pixelSize: 12 * App.textScale
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            SvTextField {
                objectName: "guideUrlsField"
                Layout.fillWidth: true
                label: qsTr("Programme guide addresses (optional)")
                placeholderText: qsTr("XMLTV addresses, separated by spaces; used instead of the source's own")
                inputMethodHints: Qt.ImhUrlCharactersOnly
                text: controller.guideUrls
                onTextEdited: controller.guideUrls = text
            }
            Text {
                objectName: "guideUrlsError"
                Layout.fillWidth: true
                Layout.topMargin: -8
                visible: text.length > 0
                textFormat: Text.PlainText
                text: controller.fieldErrors["guideUrls"] ?? ""
                color: App.theme.error
                font.pixelSize: 12 * App.textScale
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            // What each guide source gave at the last refresh.
            Column {
                objectName: "guideStatus"
                Layout.fillWidth: true
                Layout.topMargin: -6
                visible: controller.guideSummary.length > 0 || controller.guideDetails.length > 0
                spacing: 2

                Text {
                    objectName: "guideSummary"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: controller.guideSummary
                    color: App.theme.textColor
                    font.pixelSize: 13 * App.textScale
                    font.weight: Font.Medium
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
                Repeater {
                    model: controller.guideDetails

                    delegate: Text {
                        required property string modelData

                        width: parent.width
                        textFormat: Text.PlainText
                        text: modelData
                        color: App.theme.mutedColor
                        font.pixelSize: 12 * App.textScale
                        wrapMode: Text.WrapAnywhere
                        horizontalAlignment: Text.AlignLeft
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                // An edited profile is made the default from its card.
                visible: !controller.editing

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

                        SvFocusRing {
                            target: defaultSwitch
                            cornerRadius: parent.radius
                        }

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
                iconName: "network-connect"
                text: controller.usesFile ? qsTr("Check the file") : qsTr("Test connection")
                // The copy the service keeps was checked when it was sent.
                visible: !controller.usesFile || controller.fileChosen
                enabled: !controller.saving
                onClicked: controller.testConnection()
            }
            GradientButton {
                objectName: "saveButton"
                expand: true
                iconName: "document-save-symbolic"
                label: controller.editing ? (controller.saving ? qsTr("Saving…") : qsTr("Save")) : controller.saveLabel
                pressAction: controller.saving || (controller.editing && !controller.loaded) ? null : () => controller.save()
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
