pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Solvane.Shell
import Solvane.Controls
import Solvane.Features.Player
import Solvane.Player
import Solvane.Screen

// The full-window player. Every rule lives in PlayerController; this file lays it out.
Rectangle {
    id: screen

    // The route's PlayerArgs, in the form PlayerArgs::toVariantMap() gives them.
    property var extra: ({})
    property int previousVisibility: Window.Windowed
    // Kept from the start: a page on its way out of the stack is no longer in its window.
    property Window hostWindow: null
    readonly property bool windowFullScreen: screen.Window.visibility === Window.FullScreen

    color: "black"
    focus: true
    // The keys sheet's lines for the player, from its key map, again in a new language.
    readonly property var keyHelp: App.language.length >= 0 ? PlayerKeyHelp.rows() : []

    // Keys mean what the controller says; taken before the window's shortcuts (its Escape
    // would leave at once, and here the first one only leaves full screen).
    Keys.onShortcutOverride: (event) => { event.accepted = controller.handlesKey(event.key, event.modifiers) }
    Keys.onPressed: (event) => { event.accepted = controller.handleKey(event.key, event.modifiers) }
    StackView.onActivated: screen.forceActiveFocus()
    // The desktop may change it too (its own full-screen key, a minimise).
    onWindowFullScreenChanged: controller.fullScreen = screen.windowFullScreen

    PlayerController {
        id: controller
        extra: screen.extra
        // While the controls show, the subtitles sit above the bottom bar.
        subtitleClearance: (screen.height - bottomBar.y + 8) / Math.max(1, screen.height)
    }

    // The track pickers are this screen's own sheets.
    ScreenHost {
        controller: controller
        extraKinds: ({ "tracks": trackSheet })
    }
    Component {
        id: trackSheet

        TrackSheet {}
    }

    Connections {
        target: controller
        function onFullScreenChanged() {
            screen.applyFullScreen(controller.fullScreen)
        }
        // The sheet had the keys while open (Escape closes it); they go back to the player.
        function onPickerClosed() {
            screen.forceActiveFocus()
        }
        // The list's keys are the player's: none may stay with a button clicked before.
        function onChannelListOpenChanged() {
            screen.forceActiveFocus()
        }
    }

    // Full screen and back to how the window was before.
    function applyFullScreen(wanted: bool) {
        const w = screen.hostWindow
        if (!w)
            return
        if (wanted && w.visibility !== Window.FullScreen) {
            screen.previousVisibility = w.visibility
            w.visibility = Window.FullScreen
        } else if (!wanted && w.visibility === Window.FullScreen) {
            w.visibility = screen.previousVisibility === Window.FullScreen ? Window.Windowed : screen.previousVisibility
        }
    }

    Component.onCompleted: {
        screen.hostWindow = screen.Window.window
        screen.applyFullScreen(controller.fullScreen)
        screen.forceActiveFocus()
        controller.start()
    }
    Component.onDestruction: {
        controller.close()
        screen.applyFullScreen(false) // the window goes back to how it was
    }

    PlayerErrorView {
        objectName: "playerError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        visible: controller.hasError
        controller: controller
    }

    Item {
        id: stage
        anchors.fill: parent
        visible: !controller.hasError

        MpvVideoItem {
            id: video
            objectName: "video"
            anchors.fill: parent
            engine: controller.engine
        }

        // A click anywhere on the picture shows or hides the controls, a move shows them,
        // a double click goes in or out of full screen.
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            onClicked: controller.toggleControls()
            onDoubleClicked: controller.toggleFullScreen()
            onPositionChanged: controller.showControls()
        }

        BusyIndicator {
            objectName: "spinner"
            anchors.centerIn: parent
            visible: controller.showSpinner
            running: visible
            palette.dark: "white"
        }

        Item {
            id: overlay
            objectName: "overlay"
            anchors.fill: parent
            visible: controller.controlsVisible

            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.66) }
                    GradientStop { position: 0.4; color: "transparent" }
                    GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.87) }
                }
            }

            RowLayout {
                id: topRow
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
                spacing: 8

                // The buttons stay level with the channel's name when the programme lines show.
                PlayerButton {
                    id: backButton
                    objectName: "playerBack"
                    Layout.alignment: Qt.AlignTop
                    // Points the way back in either reading direction.
                    glyph: backButton.LayoutMirroring.enabled ? "\u2192" : "\u2190"
                    label: qsTr("Back")
                    onClicked: controller.leave()
                }
                ChannelLine {
                    id: channelLine
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    // The name centred on the buttons beside it, the programme below.
                    Layout.topMargin: Math.max(0, (backButton.implicitHeight - channelLine.headingHeight) / 2)
                    controller: controller
                }
                PlayerButton {
                    objectName: "channelListButton"
                    Layout.alignment: Qt.AlignTop
                    visible: controller.canSwitchChannels
                    icon.name: "view-list-details"
                    label: qsTr("Channels")
                    onClicked: controller.openChannelList()
                }
                PlayerButton {
                    objectName: "audioButton"
                    Layout.alignment: Qt.AlignTop
                    glyph: "\u266B"
                    label: qsTr("Audio")
                    onClicked: controller.pickAudio()
                }
                PlayerButton {
                    objectName: "subtitleButton"
                    Layout.alignment: Qt.AlignTop
                    glyph: "CC"
                    label: qsTr("Subtitles")
                    onClicked: controller.pickSubtitles()
                }
                PlayerButton {
                    objectName: "fullScreenButton"
                    Layout.alignment: Qt.AlignTop
                    icon.name: controller.fullScreen ? "view-restore" : "view-fullscreen"
                    label: controller.fullScreen ? qsTr("Leave full screen") : qsTr("Full screen")
                    onClicked: controller.toggleFullScreen()
                }
            }

            // Time runs left to right in every language, as on every player: back on the
            // left, on to the right.
            Row {
                objectName: "transportRow"
                anchors.centerIn: parent
                spacing: 20
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true

                PlayerButton {
                    objectName: "previousChannel"
                    visible: controller.canSwitchChannels
                    glyph: "\u2212"
                    iconSize: 44
                    label: qsTr("Previous channel")
                    onClicked: controller.previousChannel()
                }
                PlayerButton {
                    objectName: "rewindButton"
                    visible: !controller.live
                    glyph: "\u21BA"; caption: "10"; iconSize: 44; label: qsTr("Back 10 seconds")
                    onClicked: controller.rewind()
                }
                PlayerButton {
                    objectName: "playPause"
                    glyph: controller.playing ? "\u275A\u275A" : "\u25B6"
                    iconSize: 68
                    label: controller.playing ? qsTr("Pause") : qsTr("Play")
                    onClicked: controller.playOrPause()
                }
                PlayerButton {
                    objectName: "forwardButton"
                    visible: !controller.live
                    glyph: "\u21BB"; caption: "30"; iconSize: 44; label: qsTr("Forward 30 seconds")
                    onClicked: controller.forward()
                }
                PlayerButton {
                    objectName: "nextChannel"
                    visible: controller.canSwitchChannels
                    glyph: "+"
                    iconSize: 44
                    label: qsTr("Next channel")
                    onClicked: controller.nextChannel()
                }
            }

            // Shown for a moment after the volume changes.
            Rectangle {
                objectName: "volumeIndicator"
                visible: controller.volumeShown
                anchors { top: topRow.bottom; topMargin: 12; right: parent.right; rightMargin: 16 }
                width: 240
                height: 40
                radius: 20
                color: Qt.rgba(0, 0, 0, 0.6)

                RowLayout {
                    anchors { fill: parent; leftMargin: 16; rightMargin: 16 }
                    spacing: 12
                    Label {
                        objectName: "volumeText"
                        textFormat: Text.PlainText
                        text: controller.volumeText
                        color: "white"
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 4
                        radius: 2
                        color: Qt.rgba(1, 1, 1, 0.3)
                        Rectangle {
                            // From the start of the line: the right in Arabic.
                            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                            width: parent.width * (controller.muted ? 0 : controller.volume / 100)
                            radius: 2
                            color: App.theme.accent
                        }
                    }
                }
            }

            RowLayout {
                id: bottomBar
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
                spacing: 12
                // The timeline runs left to right in every language; a channel's live marker
                // leads the row on the reading side.
                LayoutMirroring.enabled: controller.live && App.rightToLeft
                LayoutMirroring.childrenInherit: true

                // Channels: no position, only the live marker.
                Rectangle {
                    visible: controller.live
                    width: 12; height: 12; radius: 6
                    color: "red"
                }
                Label {
                    objectName: "liveLabel"
                    visible: controller.live
                    textFormat: Text.PlainText
                    text: qsTr("LIVE")
                    color: "white"
                    font.bold: true
                }
                Item { visible: controller.live; Layout.fillWidth: true }

                Label {
                    objectName: "positionText"
                    visible: !controller.live
                    textFormat: Text.PlainText
                    text: controller.positionText
                    color: "white"
                }
                Slider {
                    id: slider
                    objectName: "slider"
                    visible: !controller.live
                    Layout.fillWidth: true
                    from: 0
                    to: controller.sliderMaximum
                    stepSize: 1
                    value: controller.sliderValue
                    focusPolicy: Qt.NoFocus // the keys stay with the player
                    onMoved: controller.seekTo(Math.round(slider.value))
                }
                Label {
                    objectName: "durationText"
                    visible: !controller.live
                    textFormat: Text.PlainText
                    text: controller.durationText
                    color: "white"
                }
            }
        }
    }

    // Over the picture and the error view alike: a channel that fails can be left from it.
    ChannelSideList {
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        width: Math.min(420 * App.textScale, parent.width * 0.5)
        visible: controller.channelListOpen
        controller: controller
    }
}
