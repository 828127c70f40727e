pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Solvane.App
import Solvane.Widgets
import Solvane.Features
import Solvane.Player
import Solvane.Screen

// The full-window player. Every rule lives in PlayerController; this file lays it out.
Rectangle {
    id: screen

    // The route's PlayerArgs as a map.
    property var extra: ({})
    property int previousVisibility: Window.Windowed

    color: "black"

    PlayerController {
        id: controller
        extra: screen.extra
    }

    ScreenHost {
        controller: controller
    }

    Component.onCompleted: {
        const w = screen.Window.window
        if (w) {
            screen.previousVisibility = w.visibility
            w.visibility = Window.FullScreen
        }
        controller.start()
    }
    Component.onDestruction: {
        controller.close()
        const w = screen.Window.window
        if (w && w.visibility === Window.FullScreen)
            w.visibility = screen.previousVisibility === Window.FullScreen ? Window.Windowed : screen.previousVisibility
    }

    function leave() {
        controller.close()
        App.router.back()
    }

    ErrorView {
        objectName: "playerError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        visible: controller.hasError
        message: controller.errorText
        retryAction: () => controller.retry()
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

        // A click anywhere on the picture shows or hides the controls.
        MouseArea {
            anchors.fill: parent
            onClicked: controller.toggleControls()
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
                    GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.54) }
                    GradientStop { position: 0.4; color: "transparent" }
                    GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.87) }
                }
            }

            RowLayout {
                id: topRow
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
                spacing: 8

                PlayerButton { glyph: "\u2190"; label: "Back"; onClicked: screen.leave() }
                Label {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: controller.title
                    color: "white"
                    font.bold: true
                    font.pixelSize: 18
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                PlayerButton {
                    objectName: "audioButton"
                    glyph: "\u266B"
                    label: "Audio"
                    onClicked: {
                        const options = controller.audioOptions()
                        if (options.length > 0)
                            picker.openWith("Audio", options, false)
                    }
                }
                PlayerButton {
                    objectName: "subtitleButton"
                    glyph: "CC"
                    label: "Subtitles"
                    onClicked: picker.openWith("Subtitles", controller.subtitleOptions(), true)
                }
            }

            Row {
                anchors.centerIn: parent
                spacing: 20

                PlayerButton { glyph: "\u21BA"; caption: "10"; iconSize: 44; label: "Back 10 seconds"; onClicked: controller.rewind() }
                PlayerButton {
                    objectName: "playPause"
                    glyph: controller.playing ? "\u275A\u275A" : "\u25B6"
                    iconSize: 68
                    label: controller.playing ? "Pause" : "Play"
                    onClicked: controller.playOrPause()
                }
                PlayerButton { glyph: "\u21BB"; caption: "30"; iconSize: 44; label: "Forward 30 seconds"; onClicked: controller.forward() }
            }

            RowLayout {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
                spacing: 12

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
                    text: "LIVE"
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

    // The track picker: a sheet from the bottom. Dismissing it changes nothing.
    Popup {
        id: picker
        property string title
        property var options: []
        property bool subtitles: false

        function openWith(title, options, subtitles) {
            picker.title = title
            picker.options = options
            picker.subtitles = subtitles
            picker.open()
        }

        parent: Overlay.overlay
        modal: true
        width: Math.min(screen.width, 560)
        x: (screen.width - width) / 2
        y: screen.height - height
        height: Math.min(screen.height * 0.7, column.implicitHeight + 32)
        padding: 16
        background: Rectangle { color: App.theme.surface; radius: 16 }

        ColumnLayout {
            id: column
            anchors.fill: parent
            spacing: 4
            Label {
                textFormat: Text.PlainText
                text: picker.title
                font.pixelSize: 24
                font.weight: Font.ExtraBold
                color: App.theme.onSurface
                Layout.bottomMargin: 8
            }
            ListView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                implicitHeight: contentHeight
                clip: true
                model: picker.options
                delegate: ItemDelegate {
                    id: option
                    required property var modelData
                    width: ListView.view.width
                    text: modelData.label
                    // Track titles come from the stream: plain text, never markup.
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: option.text
                        font: option.font
                        color: App.theme.onSurface
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: {
                        picker.close()
                        if (picker.subtitles)
                            controller.chooseSubtitle(modelData.id, modelData.label)
                        else
                            controller.chooseAudio(modelData.id, modelData.label)
                    }
                }
            }
        }
    }
}
