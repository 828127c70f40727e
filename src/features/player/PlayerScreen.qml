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
    // The window's landing keeps the keys on the player itself, not on its first button.
    function focusFirst(): bool {
        screen.forceActiveFocus();
        return true;
    }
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

    // The keys come back to the player when what held them has gone (hidden controls);
    // never taken from a sheet or a menu that has them.
    function takeBackKeys() {
        for (let item = screen.Window.activeFocusItem; item; item = item.parent) {
            if (item === overlay)
                return screen.forceActiveFocus()
        }
        const holder = screen.Window.activeFocusItem
        if (!holder || holder === screen.Window.contentItem || screen.isInside(holder))
            screen.forceActiveFocus()
    }
    // Whether `item` holds this screen (one of the pages' containers).
    function isInside(item: Item): bool {
        for (let i = screen.parent; i; i = i.parent) {
            if (i === item)
                return true
        }
        return false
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

        // A ring around the play button, which stays to be pressed while it waits.
        SvBusyIndicator {
            objectName: "spinner"
            anchors.centerIn: parent
            diameter: playPause.implicitHeight + 24
            strokeWidth: 4
            visible: controller.showSpinner
            running: visible
        }

        Item {
            id: overlay
            objectName: "overlay"
            anchors.fill: parent
            visible: controller.controlsVisible
            // Hidden controls cannot hold the keys: they go back to the player.
            onVisibleChanged: {
                if (!overlay.visible)
                    screen.takeBackKeys()
            }

            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.66) }
                    GradientStop { position: 0.4; color: "transparent" }
                    GradientStop { position: 0.6; color: "transparent" }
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
                    icon.name: backButton.LayoutMirroring.enabled ? "go-next" : "go-previous"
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
                    icon.name: "headphones"
                    label: qsTr("Audio")
                    onClicked: controller.pickAudio()
                }
                PlayerButton {
                    objectName: "subtitleButton"
                    Layout.alignment: Qt.AlignTop
                    icon.name: "media-view-subtitles-symbolic"
                    label: qsTr("Subtitles")
                    onClicked: controller.pickSubtitles()
                }
                PlayerButton {
                    id: moreButton
                    objectName: "moreButton"
                    Layout.alignment: Qt.AlignTop
                    icon.name: "overflow-menu"
                    label: qsTr("More")
                    // Its rows need the stream's address, which the service may not have given yet.
                    enabled: controller.canOpenExternally
                    tipAllowed: !moreMenu.visible
                    onClicked: moreMenu.open()

                    ExternalPlayerMenu {
                        id: moreMenu
                        objectName: "moreMenu"
                        controller: controller
                        y: moreButton.height
                        // Under the button, its end on the button's end, on either side.
                        x: moreButton.mirrored ? 0 : moreButton.width - moreMenu.width
                    }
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
                    anchors.verticalCenter: parent.verticalCenter
                    visible: controller.canSwitchChannels
                    icon.name: "media-skip-backward"
                    iconSize: 40
                    label: qsTr("Previous channel")
                    onClicked: controller.previousChannel()
                }
                PlayerButton {
                    objectName: "rewindButton"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !controller.live
                    icon.name: "media-seek-backward"
                    caption: controller.seekStepText
                    iconSize: 40
                    label: qsTr("Back %1 seconds").arg(controller.seekStepText)
                    onClicked: controller.rewind()
                }
                PlayerButton {
                    id: playPause
                    objectName: "playPause"
                    anchors.verticalCenter: parent.verticalCenter
                    icon.name: controller.playing ? "media-playback-pause" : "media-playback-start"
                    iconSize: 60
                    label: controller.playing ? qsTr("Pause") : qsTr("Play")
                    onClicked: controller.playOrPause()
                }
                PlayerButton {
                    objectName: "forwardButton"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !controller.live
                    icon.name: "media-seek-forward"
                    caption: controller.seekStepText
                    iconSize: 40
                    label: qsTr("Forward %1 seconds").arg(controller.seekStepText)
                    onClicked: controller.forward()
                }
                PlayerButton {
                    objectName: "nextChannel"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: controller.canSwitchChannels
                    icon.name: "media-skip-forward"
                    iconSize: 40
                    label: qsTr("Next channel")
                    onClicked: controller.nextChannel()
                }
            }

            // Shown for a moment after the volume keys.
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

            ColumnLayout {
                id: bottomBar
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
                spacing: 4

                // The timeline, left to right in every language.
                RowLayout {
                    Layout.fillWidth: true
                    visible: !controller.live
                    spacing: 12
                    LayoutMirroring.enabled: false
                    LayoutMirroring.childrenInherit: true

                    Label {
                        objectName: "positionText"
                        textFormat: Text.PlainText
                        text: controller.positionText
                        color: "white"
                        font.pixelSize: 14 * App.textScale
                    }
                    SeekBar {
                        objectName: "slider"
                        Layout.fillWidth: true
                        controller: controller
                    }
                    Label {
                        objectName: "durationText"
                        textFormat: Text.PlainText
                        text: controller.durationText
                        color: "white"
                        font.pixelSize: 14 * App.textScale
                    }
                }

                // Sound on the reading side, the picture on the other.
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 4

                    PlayerButton {
                        objectName: "muteButton"
                        icon.name: controller.muted || controller.volume === 0 ? "audio-volume-muted"
                                   : controller.volume < 34 ? "audio-volume-low"
                                   : controller.volume < 67 ? "audio-volume-medium" : "audio-volume-high"
                        label: controller.muted ? qsTr("Unmute") : qsTr("Mute")
                        onClicked: controller.toggleMute()
                    }
                    Slider {
                        id: volumeSlider
                        objectName: "volumeSlider"
                        Layout.preferredWidth: 110
                        from: 0
                        to: 100
                        // In the volume keys' steps.
                        stepSize: 5
                        snapMode: Slider.SnapAlways
                        value: controller.volume
                        focusPolicy: Qt.TabFocus
                        hoverEnabled: true
                        Accessible.name: qsTr("Volume")
                        ToolTip.text: controller.volumeText
                        ToolTip.visible: volumeSlider.hovered || volumeSlider.pressed || volumeSlider.visualFocus
                        ToolTip.delay: volumeSlider.hovered && !volumeSlider.pressed ? 600 : 0
                        onMoved: controller.setVolume(Math.round(volumeSlider.value))

                        background: Item {
                            x: volumeSlider.leftPadding
                            y: volumeSlider.topPadding + (volumeSlider.availableHeight - height) / 2
                            width: volumeSlider.availableWidth
                            height: 4

                            Rectangle {
                                anchors.fill: parent
                                radius: 2
                                color: Qt.rgba(1, 1, 1, 0.3)
                            }
                            // From the start of the line: the right in Arabic. Faint while muted.
                            Rectangle {
                                x: volumeSlider.mirrored ? parent.width - width : 0
                                width: parent.width * volumeSlider.position
                                height: parent.height
                                radius: 2
                                color: App.theme.accent
                                opacity: controller.muted ? 0.35 : 1
                            }
                            Rectangle {
                                anchors.fill: parent
                                anchors.margins: -6
                                visible: volumeSlider.visualFocus
                                radius: height / 2
                                color: "transparent"
                                border.width: 2
                                border.color: "white"
                            }
                        }
                        handle: Rectangle {
                            x: volumeSlider.leftPadding + volumeSlider.visualPosition * (volumeSlider.availableWidth - width)
                            y: volumeSlider.topPadding + (volumeSlider.availableHeight - height) / 2
                            width: 12
                            height: 12
                            radius: 6
                            color: "white"
                        }
                    }
                    // A channel has no position, only the live marker.
                    Row {
                        Layout.leftMargin: 12
                        visible: controller.live
                        spacing: 8
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 12; height: 12; radius: 6
                            color: "red"
                        }
                        Label {
                            objectName: "liveLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.PlainText
                            text: qsTr("LIVE")
                            color: "white"
                            font.bold: true
                        }
                    }
                    Item { Layout.fillWidth: true }

                    PlayerButton {
                        id: speedButton
                        objectName: "speedButton"
                        visible: controller.canChangeSpeed
                        text: controller.speedText
                        iconSize: 24
                        label: qsTr("Playback speed")
                        tipAllowed: !speedMenu.visible
                        onClicked: speedMenu.open()

                        ChoiceMenu {
                            id: speedMenu
                            objectName: "speedMenu"
                            y: -speedMenu.height
                            x: speedButton.mirrored ? 0 : speedButton.width - speedMenu.width
                            choices: controller.speedChoices
                            current: controller.speed
                            hold: (held) => controller.holdControls(held)
                            onChosen: (value) => controller.setSpeed(value)
                        }
                    }
                    PlayerButton {
                        id: pictureButton
                        objectName: "pictureButton"
                        text: controller.pictureShapeText
                        iconSize: 24
                        label: qsTr("Picture: %1").arg(controller.pictureShapeText)
                        tipAllowed: !pictureMenu.visible
                        onClicked: pictureMenu.open()

                        ChoiceMenu {
                            id: pictureMenu
                            objectName: "pictureMenu"
                            y: -pictureMenu.height
                            x: pictureButton.mirrored ? 0 : pictureButton.width - pictureMenu.width
                            choices: controller.pictureShapeChoices
                            current: controller.pictureShape
                            hold: (held) => controller.holdControls(held)
                            onChosen: (value) => controller.setPictureShape(value)
                        }
                    }
                    PlayerButton {
                        objectName: "fullScreenButton"
                        icon.name: controller.fullScreen ? "view-restore" : "view-fullscreen"
                        iconSize: 24
                        label: controller.fullScreen ? qsTr("Leave full screen") : qsTr("Full screen")
                        onClicked: controller.toggleFullScreen()
                    }
                }
            }
        }
    }

    // What the last action did ("Opened in VLC"), over the picture or the error alike.
    Rectangle {
        objectName: "playerNotice"
        visible: controller.notice.length > 0
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 88 }
        width: Math.min(noticeText.implicitWidth + 32, parent.width - 48)
        height: noticeText.implicitHeight + 16
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.75)

        Label {
            id: noticeText
            objectName: "playerNoticeText"
            anchors.centerIn: parent
            width: parent.width - 32
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: controller.notice
            color: "white"
            font.pixelSize: 14 * App.textScale
            elide: Text.ElideRight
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
