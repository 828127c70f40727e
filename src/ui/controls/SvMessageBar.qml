pragma ComponentBehavior: Bound
import QtQuick
import Solvane.Style

// A transient message floating near the bottom of the window. show() replaces any message
// on screen and hides it again after the given time (4 seconds by default).
Rectangle {
    id: root

    property string text
    property bool shown: false

    function show(message: string, durationMs: int) {
        root.text = message;
        root.shown = true;
        hideTimer.interval = durationMs > 0 ? durationMs : 4000;
        hideTimer.restart();
    }
    function hide() {
        hideTimer.stop();
        root.shown = false;
    }

    implicitWidth: Math.min(label.implicitWidth + 40, 560)
    implicitHeight: label.implicitHeight + 28
    radius: Style.theme.messageBarRadius
    color: Style.theme.messageBarBackground
    opacity: root.shown ? 1 : 0
    visible: opacity > 0
    z: 100

    Behavior on opacity {
        NumberAnimation { duration: 150 }
    }

    Text {
        id: label

        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        textFormat: Text.PlainText
        text: root.text
        color: Style.theme.messageBarTextColor
        font.pixelSize: 14 * Style.textScale
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
    }

    Timer {
        id: hideTimer

        interval: 4000
        onTriggered: root.shown = false
    }
}
