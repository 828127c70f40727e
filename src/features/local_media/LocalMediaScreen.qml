import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Features.LocalMedia
import Solvane.Screen
import Solvane.Controls

// Files from this computer: pick one in the desktop's file dialog, or replay a recent one.
Page {
    id: page

    property var extra

    background: null

    LocalMediaController {
        id: controller
    }
    ScreenHost {
        controller: controller
    }
    // Back from the player (or anywhere): a file may have gone meanwhile.
    StackView.onActivated: controller.recheckFiles()

    // The desktop's own dialog comes through its portal; without one, this one in the window.
    LocalFileDialog {
        id: fileDialog

        objectName: "localFileDialog"
        places: controller.places
        startFolder: controller.startFolder
        nameFilters: controller.filePatterns
        pathOf: (folder) => controller.shownPath(folder)
        onPicked: (file) => controller.picker.answer(file)
        onCancelled: controller.picker.answer("")
    }
    Connections {
        target: controller.picker
        function onDialogRequested() {
            fileDialog.open();
        }
    }

    header: PageHeader {
        title: App.strings.t("local_media")

        SvButton {
            objectName: "clearRecents"
            visible: controller.recents.count > 0
            kind: "text"
            iconName: "edit-delete-remove"
            Accessible.name: qsTr("Clear list")
            toolTip: qsTr("Clear list")
            onClicked: controller.clear()
        }
    }

    Flickable {
        id: flick

        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: SvScrollBar {}

        ColumnLayout {
            id: column

            width: Math.min(920, flick.width - (page.width >= 720 ? 48 : 32))
            x: (flick.width - width) / 2
            y: 16
            spacing: 16

            SvCard {
                Layout.fillWidth: true

                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 12

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        SvIcon {
                            name: "media-playback-start-symbolic"
                            size: 28
                            color: App.theme.primary
                        }
                        Text {
                            Layout.fillWidth: true
                            text: qsTr("Play a local video or audio file")
                            color: App.theme.textColor
                            font.pixelSize: 17 * App.textScale
                            font.bold: true
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignLeft
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("Pick a video or audio file on this computer, or drop one on the window, and it plays here.")
                        color: App.theme.mutedColor
                        font.pixelSize: 14 * App.textScale
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                    }
                    RowLayout {
                        visible: controller.picking
                        spacing: 10
                        SvBusyIndicator {
                            diameter: 20
                            strokeWidth: 3
                            running: controller.picking
                        }
                        Text {
                            text: qsTr("Opening file picker…")
                            color: App.theme.mutedColor
                            font.pixelSize: 14 * App.textScale
                        }
                    }
                    GradientButton {
                        objectName: "pickFile"
                        visible: !controller.picking
                        label: qsTr("Pick a file")
                        iconName: "document-open-folder"
                        pressAction: controller.pick
                    }
                }
            }

            SectionHeader {
                Layout.fillWidth: true
                title: App.strings.t("recently_played")
            }

            EmptyState {
                objectName: "recentsEmpty"
                Layout.fillWidth: true
                Layout.preferredHeight: 260
                visible: controller.recents.count === 0
                icon: "document-open-folder"
                title: qsTr("No local files yet")
                message: qsTr("Files you open from this device appear here for quick replay.")
            }

            Repeater {
                model: controller.recents

                delegate: RecentTile {
                    required property int index

                    Layout.fillWidth: true
                    onClicked: controller.playRecent(index)
                    onRemoveClicked: controller.remove(path)
                }
            }
        }
    }
}
