import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Features.Settings
import Solvane.Screen
import Solvane.Controls

// Preferences and links, one scrolling list of sections.
Page {
    id: page

    property var extra

    background: null

    SettingsController {
        id: controller
    }
    ScreenHost {
        controller: controller
    }
    Component.onCompleted: controller.start()

    header: PageHeader {
        title: App.strings.t("settings")
    }

    Flickable {
        id: flick

        objectName: "settingsList"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column

            width: Math.min(720, flick.width - (flick.width >= 720 ? 48 : 32))
            x: (flick.width - width) / 2
            y: 16
            spacing: 2

            SettingsSection { title: qsTr("General") }
            SvListRow {
                objectName: "rowProfiles"
                Layout.fillWidth: true
                iconName: "tv"
                text: App.strings.t("my_profiles")
                subtitle: qsTr("Manage your IPTV profiles")
                onClicked: controller.openProfiles()
            }
            SvListRow {
                objectName: "rowLocalMedia"
                Layout.fillWidth: true
                iconName: "folder-videos-symbolic"
                text: App.strings.t("local_media")
                onClicked: controller.openLocalMedia()
            }

            SettingsSection { title: qsTr("Appearance") }
            SvListRow {
                id: styleRow

                objectName: "rowStyle"
                Layout.fillWidth: true
                iconName: "color-select-symbolic"
                text: App.strings.t("themes")
                subtitle: controller.themeSubtitle
                rightPadding: 56
                onClicked: controller.pickTheme()

                Rectangle {
                    objectName: "styleDot"
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.right
                    anchors.rightMargin: 20
                    width: 20
                    height: 20
                    radius: 10
                    color: controller.styleDotColor
                    border.width: 2
                    border.color: Qt.rgba(1, 1, 1, 0.3)
                }
            }
            SvListRow {
                objectName: "rowLanguage"
                Layout.fillWidth: true
                iconName: "languages"
                text: App.strings.t("language")
                subtitle: controller.languageLabel
                onClicked: controller.pickLanguage()
            }

            SettingsSection { title: qsTr("Playback") }
            SettingsSwitchRow {
                objectName: "rowHardwareDecoding"
                switchName: "hardwareDecodingSwitch"
                text: qsTr("Hardware decoding")
                subtitle: qsTr("Decode video on the graphics card where it works")
                isOn: playback.hardwareDecoding
                onToggledTo: on => playback.hardwareDecoding = on

                PlaybackSettings {
                    id: playback
                    Component.onCompleted: playback.load()
                }
            }
            SettingsSwitchRow {
                objectName: "rowLeaveAtEnd"
                switchName: "leaveAtEndSwitch"
                text: qsTr("Go back at the end")
                subtitle: playback.leaveAtEnd
                          ? qsTr("When a film or a file ends, the player returns to the page it came from")
                          : qsTr("When a film or a file ends, the player stops on the last picture")
                isOn: playback.leaveAtEnd
                onToggledTo: on => playback.leaveAtEnd = on
            }

            SettingsSection { title: qsTr("Notifications") }
            SettingsSwitchRow {
                objectName: "rowDesktopNotifications"
                switchName: "desktopNotificationsSwitch"
                text: qsTr("Desktop notifications")
                subtitle: qsTr("New notifications and finished imports, while Solvane is in the background")
                isOn: controller.desktopNotifier ? controller.desktopNotifier.enabled : false
                onToggledTo: on => {
                    if (controller.desktopNotifier)
                        controller.desktopNotifier.enabled = on
                }
            }
            SettingsSection { title: qsTr("Account") }
            SvListRow {
                objectName: "rowConnectDevice"
                Layout.fillWidth: true
                iconName: "network-connect"
                text: qsTr("Connect to another device")
                subtitle: qsTr("Use the account of your other phone or computer here, with its favourites and progress")
                onClicked: controller.connectToAnotherDevice()
            }
            SvListRow {
                objectName: "rowApproveDevice"
                Layout.fillWidth: true
                iconName: "avatar-default-symbolic"
                text: qsTr("Approve another device")
                subtitle: qsTr("Enter the code another device shows to let it use this account")
                onClicked: controller.approveAnotherDevice()
            }
            SvListRow {
                objectName: "rowSignIn"
                Layout.fillWidth: true
                // Only an account signed in with its own token can sign out; every device
                // belongs to an account without one.
                visible: controller.signedIn
                iconName: "system-log-out"
                text: App.strings.t("sign_out")
                onClicked: controller.signInOrOut()
            }

            SettingsSection { title: qsTr("Updates") }
            SvListRow {
                objectName: "rowUpdates"
                Layout.fillWidth: true
                iconName: "download"
                text: App.strings.t("check_updates")
                subtitle: qsTr("Current version %1").arg(controller.versionText)
                onClicked: controller.checkForUpdates()
            }

            SettingsSection { title: qsTr("About") }
            SvListRow {
                objectName: "rowPrivacy"
                Layout.fillWidth: true
                iconName: "security-high-symbolic"
                text: qsTr("Privacy Policy")
                onClicked: controller.openPage("privacy")
            }
            SvListRow {
                objectName: "rowTerms"
                Layout.fillWidth: true
                iconName: "documentation"
                text: qsTr("Terms of Service")
                onClicked: controller.openPage("terms")
            }
            SvListRow {
                objectName: "rowSupport"
                Layout.fillWidth: true
                iconName: "help-about-symbolic"
                text: qsTr("Support")
                onClicked: controller.openPage("support")
            }

            Text {
                objectName: "versionFooter"
                Layout.fillWidth: true
                Layout.topMargin: 24
                horizontalAlignment: Text.AlignHCenter
                //: The product's name and its version number, at the foot of the settings.
                text: qsTr("Solvane • %1").arg(controller.versionText)
                textFormat: Text.PlainText
                color: App.theme.mutedColor
                font.pixelSize: 12 * App.textScale
            }
        }
    }
}
