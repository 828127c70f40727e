pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Solvane.Shell
import Solvane.Features.Player

// Where playback is in the media: the part played in the accent, the rest faint, and under
// the pointer the time a click there goes to. Time runs left to right in every language.
Slider {
    id: bar

    required property PlayerController controller

    // The share of the media under the pointer, from 0 to 1, as a click there would seek
    // (the handle's centre on the pointer); -1 while the pointer is away.
    readonly property real travel: bar.availableWidth - bar.handle.width
    readonly property real pointedShare: hover.hovered && bar.travel > 0
                                         ? Math.max(0, Math.min(1, (hover.point.position.x - bar.leftPadding - bar.handle.width / 2) / bar.travel))
                                         : -1

    from: 0
    to: bar.controller.sliderMaximum
    value: bar.controller.sliderValue
    // The arrows of a focused bar go as far as the player's own keys.
    stepSize: 10
    snapMode: Slider.NoSnap
    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    LayoutMirroring.enabled: false
    Accessible.name: qsTr("Position")
    implicitHeight: 28
    onMoved: bar.controller.seekTo(Math.round(bar.value))

    HoverHandler {
        id: hover
    }

    background: Item {
        x: bar.leftPadding
        y: bar.topPadding + (bar.availableHeight - height) / 2
        width: bar.availableWidth
        height: bar.hovered || bar.pressed ? 6 : 4

        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.3)
        }
        Rectangle {
            objectName: "seekPlayed"
            width: parent.width * bar.visualPosition
            height: parent.height
            radius: height / 2
            color: App.theme.accent
        }
        // The keyboard's place.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -5
            visible: bar.visualFocus
            radius: height / 2
            color: "transparent"
            border.width: 2
            border.color: "white"
        }
        // Where a click would go.
        Rectangle {
            visible: bar.pointedShare >= 0
            x: bar.handle.width / 2 + bar.travel * bar.pointedShare - width / 2
            width: 2
            height: parent.height
            color: "white"
        }
    }
    handle: Rectangle {
        x: bar.leftPadding + bar.visualPosition * (bar.availableWidth - width)
        y: bar.topPadding + (bar.availableHeight - height) / 2
        width: 14
        height: 14
        radius: 7
        color: "white"
        // Always there for the keyboard; for the pointer while it is over the bar.
        visible: bar.hovered || bar.pressed || bar.visualFocus
        border.width: bar.visualFocus ? 3 : 0
        border.color: App.theme.accent
    }

    // The time under the pointer, above the bar.
    Rectangle {
        objectName: "seekHover"
        visible: bar.pointedShare >= 0 && hoverTime.text.length > 0
        x: Math.max(0, Math.min(bar.width - width,
                                bar.leftPadding + bar.handle.width / 2 + bar.travel * bar.pointedShare - width / 2))
        y: -height - 6
        width: hoverTime.implicitWidth + 16
        height: hoverTime.implicitHeight + 8
        radius: 4
        color: Qt.rgba(0, 0, 0, 0.8)

        Label {
            id: hoverTime
            objectName: "seekHoverTime"
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: bar.pointedShare >= 0 ? bar.controller.timeAt(bar.pointedShare) : ""
            color: "white"
            font.pixelSize: 13 * App.textScale
        }
    }
}
